#pragma once

#include <QString>

// Operator passwords as they are stored and checked.
namespace talvora::OperatorPassword {

// The text that is hashed and compared: without blanks at its ends, at most six characters.
QString comparableText(const QString &typed);

// The stored form of a new password: a salted slow hash of comparableText(typed).
QString hash(const QString &typed);

enum class Check {
    Wrong,
    Correct,
    CorrectOldForm,  // matched an older stored form: the caller replaces it by hash(typed)
};
Check check(const QString &typed, const QString &stored);

// Tests lower the cost of new hashes; the stored form says its own cost, so checks need no setting.
void setHashIterations(int iterations);

} // namespace talvora::OperatorPassword
