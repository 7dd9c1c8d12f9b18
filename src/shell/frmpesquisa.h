#pragma once

#include "common/datacontrol.h"
#include "common/recordset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QTableView;

namespace talvora {

class ActivationWatcher;

// The grid's view of the shared rows: it reads them from the set as they are drawn, so a set of any size
// opens at once and nothing is copied.
class PesquisaModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PesquisaModel(QObject *parent = nullptr);

    void setRecordset(std::shared_ptr<Recordset> recordset, const QStringList &headers);
    void setMoneyColumns(const QList<int> &columns);
    void setSecretColumns(const QList<int> &columns);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<Recordset> m_rs;
    QStringList m_headers;
    QList<int> m_money;
    QList<int> m_secret;
    QMetaObject::Connection m_rowsConnection;
};

// The one search window. A caller shows it, hands its `datPrimaryRS` a set of rows and sets its caption; the
// window lists the rows, finds a typed text in a chosen field and, when it closes by any way, hands the row
// under its cursor back through the search hand-off values. The set is shared, not copied: the caller's
// current row follows the search's.
//
// The search looks through the rows it was handed, in memory: the typed text is matched literally (quotes,
// "%" and "_" are characters like any other), and choosing a field chooses only where to look, so the rows
// keep the order the caller gave them.
class frmPesquisa : public QWidget
{
    Q_OBJECT

public:
    static inline const QString CaptionAtRest = QStringLiteral("Pesquisa ao banco de dados...");
    static inline const QString CaptionPrefix = QStringLiteral("Pesquisa banco de dados: ");

    explicit frmPesquisa(QWidget *parent = nullptr);
    ~frmPesquisa() override;

    DataControl *datPrimaryRS() const { return m_data; }

    // The field names as the record source names them (not as the driver gives them back).
    QStringList fieldNames() const { return m_fieldNames; }

    // The controls, by their names.
    QTableView *DataGridPesquisa = nullptr;
    QComboBox *cmbCampos = nullptr;
    QLineEdit *txtFind = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *Proximo = nullptr;
    QPushButton *cmdNovo = nullptr;
    QPushButton *cmdEditar = nullptr;
    QPushButton *cmdExcluir = nullptr;

    // The handlers.
    void Form_Activate();
    void Proximo_Click();
    void cmbCampos_Click();

    // The text forms in which a picked row's first and second fields are handed back; nullopt when the value
    // cannot be turned into text (Null), which leaves the hand-off value as it was.
    static std::optional<QString> firstFieldText(const QVariant &value);
    static std::optional<QString> secondFieldText(const QVariant &value);

    // The text matches the value as the criterion asks: at the start of the field, or anywhere in it.
    // Letter case is ignored; accents, quotes and pattern characters are compared as they are.
    static bool matches(const QVariant &value, const QString &text, bool startOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void layoutControls();
    void closeSearch();
    void scheduleActivation();
    void recordsetHanded();
    void syncGridToRecordset();
    void gridRowChosen(int row);
    bool isTextField(int field) const;
    int findFrom(int field, const QString &text, bool startOnly, int from) const;
    bool moveShared(int position);
    QMdiSubWindow *subWindow() const;

    DataControl *m_data = nullptr;
    PesquisaModel *m_model = nullptr;
    QFrame *m_gridFrame = nullptr;
    QGroupBox *m_searchBox = nullptr;
    QStringList m_fieldNames;
    int m_field = -1;  // the field the search looks in
    bool m_loaded = false;
    bool m_syncing = false;
    bool m_activationPending = false;
    ActivationWatcher *m_activation = nullptr;
};

} // namespace talvora
