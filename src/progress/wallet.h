// The player's gems: the balance in memory and its saved copy ("gems"). Every change of a
// played game goes through Spend or Earn, each saved inside grouped writes, so gems paid and
// what they bought (or a reward and what earned it) are saved together or not at all.
#pragma once

#include <functional>

namespace sb {

class Wallet {
  public:
    // The game's wallet; reset with the rest of the class-level state.
    static Wallet& Current();

    int Balance() const { return balance_; }
    // Reads the saved balance; a save without one starts with `firstGems`, saved at once.
    void Load(int firstGems);
    // Takes `price` gems when the balance holds them (a balance equal to the price is
    // enough) and saves; false, with nothing changed, when it does not.
    bool Spend(int price);
    // Adds `gems` and saves, the balance kept within 0 and the largest int.
    void Earn(int gems);
    // How many gems `price` lacks: 0 when the balance holds it.
    int ShortOf(int price) const;
    // The balance in memory only, saved with the next change (a debug gift, a test's
    // starting balance).
    void SetBalance(int gems);

    // Told after every change, with the new balance: the counter on screen.
    std::function<void(int)> changed;

  private:
    void save();
    int balance_ = 0;
};

}  // namespace sb
