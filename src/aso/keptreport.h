#pragma once

#include <QString>
#include <memory>

namespace talvora {

// A report the run makes at its first print and keeps for the next ones (`R` derives from it and has
// loadLogo(path), false when the file cannot be read as a picture).
template <typename R>
class KeptReport
{
public:
    // The run's report; nullptr before the first print.
    static R *current() { return kept().get(); }
    // The run's report for a print, made now when there is none, its logo loaded anew from `logo`, the file
    // the settings name at this print (empty: none): they may name another picture, or none, since the last
    // one. nullptr when the file cannot be read as a picture: a report made for this print is not kept, one
    // kept holds no logo.
    static R *forPrint(const QString &logo)
    {
        std::unique_ptr<R> made = kept() ? nullptr : std::make_unique<R>();
        R *report = made ? made.get() : kept().get();
        if (!report->loadLogo(logo))
            return nullptr;
        if (made)
            kept() = std::move(made);
        return kept().get();
    }
    // Drops the run's report, so that the next print makes it again.
    static void release() { kept().reset(); }

private:
    static std::unique_ptr<R> &kept()
    {
        static std::unique_ptr<R> report;
        return report;
    }
};

} // namespace talvora
