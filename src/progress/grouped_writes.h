// Progress writes that belong together (gems paid and the chapter they bought, a chapter's
// gem and the unlock it goes with) saved as one: while a group is open, a flush asked for
// by the code inside it waits, and the outermost group flushes once as it closes. The
// store's flush is one transaction, so an end of the process at any moment leaves either
// every write of the group saved or none of them.
#pragma once

namespace sb {

class GroupedWrites {
  public:
    GroupedWrites();
    // The outermost group flushes, whether or not anything inside asked for it.
    ~GroupedWrites();
    GroupedWrites(const GroupedWrites&) = delete;
    GroupedWrites& operator=(const GroupedWrites&) = delete;

    // True while a group is open, so a flush must wait for its end.
    static bool Open();
};

}  // namespace sb
