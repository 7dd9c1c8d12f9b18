#pragma once

#include <QWidget>

class QLabel;

namespace talvora {

// "Suporte Técnico": the small panel near the main window's lower right corner that opens the on-line
// support chat and the tutorial page in the desktop's browser.
class frmSuporte : public QWidget
{
    Q_OBJECT

public:
    explicit frmSuporte(QWidget *parent = nullptr);

    // The two addresses, settings of the installation ("" when not configured).
    static QString chatAddress();
    static QString tutorialAddress();
    static constexpr const char *ChatKey = "Suporte/EnderecoChat";
    static constexpr const char *TutorialKey = "Suporte/PaginaTutorial";

    // What every support link (the panel's two, the toolbar's button, "Suporte Técnico...") says when its
    // address is not set in this installation: in plain words, and who sets it where.
    static QString semEndereco();
    static void avisaSemEndereco();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void openChat();
    void openTutorial();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    bool m_loaded = false;
};

} // namespace talvora
