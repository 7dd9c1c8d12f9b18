#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace talvora {

// A small modal window that shows one long text (an event's XML or the component's last answer) read-only
// in a fixed-width font. The caller sets the caption and the text, then runs exec().
class frmVisualizarXML : public QDialog
{
    Q_OBJECT

public:
    explicit frmVisualizarXML(QWidget *parent = nullptr);

    // Set before every showing: the caption (blank keeps "Visualizar XML") and the text to show.
    QString vTitulo;
    QString vConteudoXML;

    QPlainTextEdit *txtXML = nullptr;
    QPushButton *cmdFechar = nullptr;

    // Design sizes in twips.
    static constexpr int ClientWidthTwips = 8250;
    static constexpr int ClientHeightTwips = 5460;
    static constexpr int MinimumLayoutWidthTwips = 3000;
    static constexpr int MinimumLayoutHeightTwips = 2000;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();

    bool m_loaded = false;
};

} // namespace talvora
