/*
 * Keeps the gem balance in memory and writes it through Progress. Load or SetBalance comes before
 * spending, since Spend and Earn reckon from balance_ and not from the save.
 */
#include "progress/wallet.h"

#include "platform/core/static_state.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"

namespace sb {
namespace {

Wallet wallet;

[[maybe_unused]] const bool registered = StaticState::Register([] { wallet = Wallet(); });

}  // namespace

Wallet& Wallet::Current() {
    return wallet;
}

void Wallet::Load(int firstGems) {
    if (Progress::HasGems()) {
        balance_ = Progress::Gems();
        return;
    }
    balance_ = firstGems;
    Progress::SetGems(balance_);
    Progress::Flush();
}

bool Wallet::Spend(int price) {
    if (price < 0 || balance_ < price) return false;
    // A balance of 50 and a price of 50 pass the test above and leave 0.
    balance_ = Progress::AddGems(balance_, -static_cast<long long>(price));
    save();
    return true;
}

void Wallet::Earn(int gems) {
    balance_ = Progress::AddGems(balance_, gems);
    save();
}

int Wallet::ShortOf(int price) const {
    return balance_ < price ? price - balance_ : 0;
}

void Wallet::SetBalance(int gems) {
    balance_ = gems;
}

void Wallet::save() {
    {
        // This scope closes before the listener runs.
        GroupedWrites change;
        Progress::SetGems(balance_);
        Progress::Flush();
    }
    if (changed) changed(balance_);
}

}  // namespace sb
