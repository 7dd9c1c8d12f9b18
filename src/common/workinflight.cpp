/*
 * Holds back the end of the run until the exchanges under way have finished or the user gives them
 * up. One installed provider supplies the count, the text and the two ways of stopping. The
 * leaving flag goes up, nothing more may start, and if work remains a modal dialog polls the count
 * every 100 ms. Its button leads to the provider's abandon function once the dialog has closed.
 */
#include "common/workinflight.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace talvora::WorkInFlight {

namespace {

Provider &installed()
{
    static Provider p;
    return p;
}

bool s_leaving = false;

int pendingNow()
{
    const Provider &p = installed();
    return p.pending ? p.pending() : 0;
}

// The wait: closes itself once nothing is under way. Esc and the close box do not end it, so that only the
// button, read and chosen, gives up an answer on its way.
class WaitDialog : public QDialog
{
public:
    WaitDialog()
    {
        setObjectName(QStringLiteral("frmAguardaSaida"));
        setWindowTitle(QStringLiteral("eSocial"));
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("lblAguarda"));
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        auto *note = new QLabel(QStringLiteral("O programa será encerrado assim que a resposta chegar."), this);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        m_leave = new QPushButton(QStringLiteral("&Sair sem aguardar"), this);
        m_leave->setObjectName(QStringLiteral("cmdSairSemAguardar"));
        m_leave->setAutoDefault(false);
        m_leave->setCursor(Qt::ArrowCursor);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addWidget(note);
        layout->addWidget(m_leave, 0, Qt::AlignRight);
        setMinimumWidth(420);
        connect(m_leave, &QPushButton::clicked, this, [this] {
            // Set before done(), because finishBeforeLeaving reads it after exec() to decide
            // whether to abandon.
            m_abandoned = true;
            done(QDialog::Rejected);
        });
        m_poll.setInterval(100);
        connect(&m_poll, &QTimer::timeout, this, &WaitDialog::refresh);
        // Puts the text in place before the first showing. If the count has just reached 0,
        // accept() comes before exec() and closes nothing, so the timer must start after this
        // call: its first tick then closes the dialog.
        refresh();
        m_poll.start();
    }

    bool abandoned() const { return m_abandoned; }

    void reject() override
    {
        if (m_abandoned)
            QDialog::reject();
    }

private:
    void refresh()
    {
        const int n = pendingNow();
        if (n == 0) {
            m_poll.stop();
            accept();
            return;
        }
        const Provider &p = installed();
        m_text->setText(p.waitingText ? p.waitingText(n) : QString());
    }

    QLabel *m_text = nullptr;
    QPushButton *m_leave = nullptr;
    QTimer m_poll;
    bool m_abandoned = false;
};

} // namespace

void install(Provider provider)
{
    installed() = std::move(provider);
}

bool leaving()
{
    return s_leaving;
}

void finishBeforeLeaving()
{
    if (pendingNow() == 0)
        return;
    s_leaving = true;
    const Provider &p = installed();
    if (p.finishCurrentOnly)
        p.finishCurrentOnly();
    // Counted again, since finishCurrentOnly may already have brought the count to 0, and then no
    // dialog appears.
    if (pendingNow() > 0) {
        WaitDialog wait;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait.exec();
        QApplication::restoreOverrideCursor();
        if (wait.abandoned() && p.abandon)
            p.abandon();
    }
    s_leaving = false;
}

} // namespace talvora::WorkInFlight
