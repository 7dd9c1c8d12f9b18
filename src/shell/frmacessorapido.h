#pragma once

#include <QDate>
#include <QWidget>

class QFrame;
class QLabel;
class QTableWidget;

namespace talvora {

// "Acesso Rápido", the home page of the main window: a side menu to the most used windows, four cards with
// counts over the database and the fifteen latest health certificates. It reads once, when it opens, and
// writes nothing.
class frmAcessoRapido : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MenuCount = 7;
    static constexpr int CardCount = 4;
    static constexpr int UltimosASO = 15;

    explicit frmAcessoRapido(QWidget *parent = nullptr);

    void Form_Load();
    void lblMenu_Click(int index);

    // A certificate falls due (its exam date plus one year) between today and today plus 30 days, both ends
    // included; one year after 29 February is 28 February.
    static bool venceEmBreve(const QDate &dataExame, const QDate &hoje);
    // "#,##0": thousands grouped with a point.
    static QString formataContagem(qlonglong value);
    // The eSocial status as the grid shows it, and the colour of its text.
    static QString statusExibido(const QVariant &status);
    static QColor corDoStatus(const QVariant &status);

    QWidget *picSidebar = nullptr;
    QLabel *lblLogo = nullptr;
    QLabel *lblMenu[MenuCount] = {};
    QLabel *lblHeader = nullptr;
    QFrame *picCard[CardCount] = {};
    QLabel *lblCardNum[CardCount] = {};
    QLabel *lblCardCaption[CardCount] = {};
    QLabel *lblTabela = nullptr;
    QTableWidget *grdUltimosASO = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeWindow();
    void Form_Resize();
    void ConfiguraGridUltimosASO();
    void CarregaIndicadores();
    void CarregaUltimosASO();
    int twipsX(int twips) const;
    int twipsY(int twips) const;

    bool m_loaded = false;
};

// Makes the dashboard known to the window registry under its class name.
void registerFrmAcessoRapido();

} // namespace talvora
