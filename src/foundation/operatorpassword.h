#pragma once

#include <QString>

// Operator passwords as they are stored and checked.
namespace talvora::OperatorPassword {

// The longest password the boxes take; every one of its characters counts.
constexpr int MaxLength = 64;

// The text that is hashed and compared: without blanks at its ends.
QString comparableText(const QString &typed);

// The stored form of a new password: a salted slow hash of comparableText(typed).
QString hash(const QString &typed);

enum class Check {
    Wrong,
    Correct,
    CorrectOldForm,  // matched an older stored form: the caller replaces it by hash(typed)
};
// A typed password longer than MaxLength (without blanks at its ends) never matches. A stored value without
// the hash prefix is the older scrambled form, turned back with the installation's scrambler key: it kept six
// characters at most, so only the same text matches it; without that key, or when the stored value is empty,
// it never matches.
Check check(const QString &typed, const QString &stored);

// After CorrectOldForm: stores hash(typed) in place of the older form `oldStored` of operator
// `codOperador`. Only a row that still holds `oldStored` is changed; answers whether one was.
// Throws AppError when the database fails.
bool replaceOldForm(int codOperador, const QString &typed, const QString &oldStored);

// Tests lower the cost of new hashes; the stored form says its own cost, so checks need no setting.
void setHashIterations(int iterations);

} // namespace talvora::OperatorPassword
