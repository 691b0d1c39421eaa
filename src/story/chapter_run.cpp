#include "story/chapter_run.h"

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "platform/text/unicode.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "progress/reading_progress.h"
#include "progress/wallet.h"
#include "story/chapter_template.h"
#include "story/story_script.h"

namespace sb {

bool IsChapterEndName(const std::string& name) {
    const std::string up = Unicode::ToUpper(name);
    return up == "CHAPTEREND" || up == "CHAPTEREND1";
}

ChapterRun::ChapterRun(std::shared_ptr<const ChapterTemplate> chapter, int chapterIndex)
    : chapter_(std::move(chapter)), index_(chapterIndex) {}

const TemplatePassage* ChapterRun::Find(const std::string& passage) const {
    for (const TemplatePassage& p : chapter_->passages)
        if (p.name == passage) return &p;
    return nullptr;
}

std::string ChapterRun::StartOver() {
    ReadingProgress::ClearHistory(index_);
    Progress::SetLastPlayedPassage(index_, "Start");
    story_.Begin(index_, chapter_->init, ScriptFormatNamed(chapter_->format));
    return chapter_->firstPassage;
}

std::string ChapterRun::Resume(const std::string& resumePoint) {
    ReadingProgress::RewindHistoryTo(index_, resumePoint);
    if (!Find(resumePoint)) return std::string();
    story_.Resume(index_);
    return resumePoint;
}

void ChapterRun::Arrive(const std::string& passage) {
    if (arrived_ && current_ && current_->name == passage) {
        arrived_ = false;
        return;
    }
    arrived_ = false;
    current_ = Find(passage);
    if (!current_) Log::Write("Chapter " + chapter_->name + " has no passage \"" + passage + "\"");
    // Every kind is kept, so that resuming at a scene change finds where to rewind the
    // history to; the history lists only the passages that show text.
    readBefore_ = ReadingProgress::MarkRead(index_, passage);
    ReadingProgress::AppendHistory(index_, passage);
}

void ChapterRun::ShowAs(TemplatePassage shown) {
    shown_ = std::make_shared<const TemplatePassage>(std::move(shown));
    current_ = shown_.get();
}

void ChapterRun::SaveResumePoint() const {
    if (!current_) {
        Log::Write("No current passage; the resume point stays as it was");
        return;
    }
    Progress::SetLastPlayedPassage(index_, current_->name);
    story_.SaveWithResumePoint(index_);
}

std::string ChapterRun::shownLabel(const std::string& label) const {
    return labelAsShown ? labelAsShown(label) : label;
}

// Bought when any option of the chapter with the same label carries its mark, the label's
// own mark is stored as it is shown, or the mark earlier versions wrote is.
bool ChapterRun::boughtOption(const TemplatePassage& passage, std::size_t slot) const {
    const TemplateOption& option = passage.options[slot];
    if (!option.price) return false;
    if (Progress::OptionBought(shownLabel(option.label))) return true;
    if (!option.earlierMark.empty() && Progress::OptionBought(option.earlierMark)) return true;
    for (const TemplatePassage& p : chapter_->passages)
        for (std::size_t i = 0; i < p.options.size(); ++i)
            if (p.options[i].label == option.label &&
                Progress::OptionBought(index_, p.name, static_cast<int>(i)))
                return true;
    return false;
}

std::vector<ChapterRun::Option> ChapterRun::Options() const {
    std::vector<Option> out;
    if (!current_) return out;
    for (std::size_t i = 0; i < current_->options.size(); ++i) {
        const TemplateOption& o = current_->options[i];
        out.push_back({shownLabel(o.label), o.price, boughtOption(*current_, i), o.target});
    }
    return out;
}

bool ChapterRun::Bought(int slot) const {
    return current_ && slot >= 0 && static_cast<std::size_t>(slot) < current_->options.size() &&
           boughtOption(*current_, static_cast<std::size_t>(slot));
}

int ChapterRun::PriceOf(int slot) const {
    if (!current_ || slot < 0 || static_cast<std::size_t>(slot) >= current_->options.size())
        return 0;
    const TemplateOption& o = current_->options[static_cast<std::size_t>(slot)];
    return o.price && !Bought(slot) ? *o.price : 0;
}

bool ChapterRun::EndsChapter() const {
    return current_ && (current_->kind == PassageKind::End || IsChapterEndName(current_->name));
}

bool ChapterRun::CanSkip() const {
    return current_ && current_->kind == PassageKind::Plain && readBefore_ && !EndsChapter();
}

ChapterRun::Move ChapterRun::Choose(int slot, Wallet& wallet) {
    Move move;
    if (!current_ || slot < 0) return move;
    const auto s = static_cast<std::size_t>(slot);
    // Slot 0 of a passage without options is its one way on.
    if (s >= current_->options.size() && !(s == 0 && current_->options.empty())) return move;
    const bool ends = EndsChapter();
    if (!ends && (s >= current_->next.size() || !Find(current_->next[s]))) return move;

    if (const int price = PriceOf(slot); price > 0) {
        if (const int lacking = wallet.ShortOf(price); lacking > 0) {
            move.kind = Move::ShortOf;
            move.gemsShort = lacking;
            return move;
        }
        // The gems paid and the marks they bought are saved together.
        GroupedWrites purchase;
        wallet.Spend(price);
        const std::string& label = current_->options[s].label;
        Progress::SetOptionBought(shownLabel(label));
        for (const TemplatePassage& p : chapter_->passages)
            for (std::size_t i = 0; i < p.options.size(); ++i)
                if (p.options[i].label == label)
                    Progress::SetOptionBought(index_, p.name, static_cast<int>(i));
        move.paid = price;
    }
    if (ends) {
        const int next = index_ + 1;
        move.kind = Move::Ended;
        // Any stored value but 0 is a finish before: the chapter's gem comes once.
        move.firstFinish =
            SettingsStore::Current().GetInt(Progress::ChapterKey("chapterUnlocked", next)) == 0;
        Progress::SetChapterUnlocked(next);
        Progress::SetLastPlayedPassage(index_, "Start");
        story_.SaveForNextChapter(index_);
        return move;
    }
    move.kind = Move::Moved;
    move.to = current_->next[s];
    // A branch's option is a line of the player's own in the history.
    if (!current_->options.empty())
        ReadingProgress::AppendChoice(index_, current_->name, static_cast<int>(s));
    Arrive(move.to);
    arrived_ = true;
    return move;
}

}  // namespace sb
