// A catalogue's plural rule, as gettext reads the "Plural-Forms" header: the number of
// forms and a C expression in n that picks the form ("nplurals=3; plural=(n%10==1 &&
// n%100!=11 ? 0 : ...);"). The expression is parsed once into a small tree and evaluated
// per number, with gettext's unsigned long arithmetic.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

class PluralForms {
  public:
    // English and most other languages: one form for 1, another for every other number.
    PluralForms();

    // Reads the value of a Plural-Forms header. Empty, with `error` saying why, for a text
    // gettext could not read either (a missing or zero nplurals, an expression that does
    // not parse).
    static std::optional<PluralForms> Parse(std::string_view header, std::string& error);

    int count() const { return count_; }
    // The form for `n`, from 0 to count() - 1; an expression that gives a form out of range
    // gives form 0, as gettext does; a division by zero gives 0 where it stands.
    int FormFor(unsigned long n) const;

    struct Node;

  private:
    int count_ = 2;
    std::shared_ptr<const Node> expr_;
};

}  // namespace sb
