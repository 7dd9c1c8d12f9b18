#pragma once

// What the tests of the clinic and provider windows share: the starting database, rows written and read
// back column by column, and a main-window area that holds the window under test.

#include "common/formulariocadastro.h"
#include "foundation/databasecreation.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "registries/clinic/formularioempresa.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariantMap>
#include <memory>

namespace companytest {

using namespace talvora;
using namespace talvora::test;

// A row of a company table; `values` names further columns (the test's own, never outside input).
inline void insertCompany(const QString &table, int code, const QVariantMap &values = {})
{
    QStringList columns{QStringLiteral("Emp_Codigo")};
    QStringList marks{QStringLiteral("?")};
    QVariantList params{code};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        params << it.value();
    }
    Database::run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  params);
}

// A provider or clinic with its required fields.
inline void insertNamed(const QString &table, int code, const QString &name)
{
    insertCompany(table, code,
                  {{QStringLiteral("Nome_Fantasia"), name},
                   {QStringLiteral("Razao_Social"), name + QStringLiteral(" LTDA")},
                   {QStringLiteral("Endereco"), QStringLiteral("RUA %1").arg(code)},
                   {QStringLiteral("CGC_CPF"), QStringLiteral("00.000.000/0001-%1").arg(code % 100, 2, 10, QLatin1Char('0'))},
                   {QStringLiteral("Ativo"), 1}});
}

// A stored row by lower-case column name, Null kept as an invalid QVariant; empty when there is no row.
inline QVariantMap storedRow(const QString &table, int code)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM %1 WHERE Emp_Codigo = ?").arg(table), {code});
    QVariantMap row;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = Database::readValue(q, i);
            row.insert(q.record().fieldName(i).toLower(), v.isNull() ? QVariant() : v);
        }
    }
    return row;
}

inline QList<int> storedCodes(const QString &table)
{
    return TestDb::integers(QStringLiteral("SELECT Emp_Codigo FROM %1 ORDER BY Emp_Codigo").arg(table));
}

// Key presses for each character, accented ones included (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces a box's text as the operator would: everything selected, then typed.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    edit->del();
    edit->home(false);
    typeText(edit, text);
}

inline void typeInto(QPlainTextEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    typeText(edit, text);
}

// Leaves the box that has the focus, as Tab does.
inline void leaveField()
{
    if (QWidget *w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Tab);
}

inline QString dataError(int number, const QString &description)
{
    return QStringLiteral("Código do Erro: %1\nDescrição: %2\nSe o erro persistir contate o desenvolvedor do software...")
        .arg(number)
        .arg(description);
}

// The main window's child area with one other child, so that activation can be given back and forth.
class Host
{
public:
    std::unique_ptr<QMdiArea> area;
    QPointer<QMdiSubWindow> sub;
    QPointer<QMdiSubWindow> other;

    template <typename Window>
    Window *open(Window *window)
    {
        area = std::make_unique<QMdiArea>();
        area->resize(800, 700);
        area->show();
        auto *w = new QWidget;
        w->setWindowTitle(QStringLiteral("Outra"));
        other = area->addSubWindow(w);
        other->show();
        sub = area->addSubWindow(window);
        sub->show();
        area->setActiveSubWindow(sub);
        return window;
    }

    bool focusWindow()
    {
        area->activateWindow();
        return QTest::qWaitForWindowActive(area.get());
    }

    void reset() { area.reset(); }
};

inline bool isBrowsing(const FormularioCadastro *form)
{
    return form->cmdAdd()->text() == QStringLiteral("&Novo") && form->cmdUpdate()->text() == QStringLiteral("&Editar");
}

inline bool isAltering(const FormularioCadastro *form)
{
    return form->cmdAdd()->text() == QStringLiteral("&Cancelar") && form->cmdUpdate()->text() == QStringLiteral("&Salvar")
           && !form->cmdDelete()->isEnabled();
}

// Fills the four required boxes of a company window.
inline void fillRequired(FormularioEmpresa *form, const QString &name)
{
    typeInto(form->txtFields(FormularioEmpresa::Fantasia), name);
    typeInto(form->txtFields(FormularioEmpresa::RazaoSocial), name + QStringLiteral(" LTDA"));
    typeInto(form->txtFields(FormularioEmpresa::Endereco), QStringLiteral("RUA A, 1"));
    typeInto(form->txtFields(FormularioEmpresa::CgcCpf), QStringLiteral("12.345.678/0001-90"));
}

} // namespace companytest
