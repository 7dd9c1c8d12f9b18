#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace talvora {

// The six standard occupational-risk texts that a new client company starts with. Not a record form: one
// button switches between viewing and editing, and closing drops unsaved changes without asking.
class frmRiscosOcupacionais : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RiskCount = 6;

    explicit frmRiscosOcupacionais(QWidget *parent = nullptr);

    // Enables (true) or disables the six boxes.
    void LockedFields(bool value);

    void Form_Load();
    void cmdEditar_Click();

    // The boxes and their labels by position, 1 to 6 (element 0 is unused).
    QPlainTextEdit *txtRisco[RiskCount + 1] = {};
    QLabel *lblRisco[RiskCount + 1] = {};
    QPushButton *cmdEditar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Fills the boxes from the table; false when the table could not be read.
    bool CarregaRiscos();
    void placeWindow();
    bool saveRisks();

    QStringList m_riscos;  // the keys by position, filled when the window loads
    bool m_loaded = false;
};

} // namespace talvora
