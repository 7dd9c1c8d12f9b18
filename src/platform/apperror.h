#pragma once

#include <QString>
#include <exception>

namespace talvora {

// The one error type that reaches a caller: a number (a database error's code already mapped to a decimal,
// or the run-time error number the old program would have raised) and a description for the operator.
class AppError : public std::exception
{
public:
    AppError(int number, QString description);

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // Run-time errors that the data helpers raise themselves.
    static AppError overflow();      // 6
    static AppError typeMismatch();  // 13
    static AppError invalidNull();   // 94

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace talvora
