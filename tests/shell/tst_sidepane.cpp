/*
 * Exercises the main window's side pane: five group buttons that stack at the top or bottom, the
 * tree of entries shown between them, and the splitter that changes the width. A chosen group
 * retags the buttons, moves and refills the tree, and clicking a node opens a registered window or
 * raises a refusal. Expected geometry is computed from twips with the same conversion at 96 dpi
 * and compared in pixels. init starts the operator's session before opening the main window, and
 * the tests that open entries register stub windows before clicking.
 */
#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/sidepane.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace talvora;
using namespace talvora::test;

namespace {

// Stands in for the real forms: a plain widget with a starting size and one child that can take
// the focus. The line edit is owned by the window through its parent.
class StubWindow : public QWidget
{
public:
    StubWindow()
    {
        new QLineEdit(this);
        resize(240, 160);
    }
};

void registerStub(const QString &className)
{
    // The factory builds a new stub at each call, so opening an entry twice without reuse would
    // produce a second window.
    WindowRegistry::registerWindow(className, []() -> QWidget * { return new StubWindow; });
}

int px(int twips)
{
    // There are 1440 twips to the inch, so 15 to the pixel at 96 dpi: a button of 315 twips is 21
    // pixels high. Values such as 2500 do not divide evenly, and their rounding is left to
    // twipsToPixels.
    return twipsToPixels(twips, 96);
}

QStringList nodeTexts(const QTreeWidget *tree)
{
    // Reads top-level items only, in tree order, so a comparison checks the sequence of entries as
    // well as their texts.
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QStringList nodeKeys(const QTreeWidget *tree)
{
    // The key lives in the item's user role, apart from the visible text, in the same order that
    // nodeTexts follows.
    QStringList keys;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        keys << tree->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return keys;
}

QTreeWidgetItem *nodeOf(const QTreeWidget *tree, const QString &key)
{
    // Keys are compared exactly and the first match wins; an absent key gives null, which callers
    // must check before use.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return tree->topLevelItem(i);
    return nullptr;
}

void clickNode(QTreeWidget *tree, const QString &key)
{
    // A failed QVERIFY here leaves only this helper: the test is marked as failed, but the caller
    // goes on to its next line.
    QTreeWidgetItem *item = nodeOf(tree, key);
    QVERIFY(item);
    // Scrolling comes first because an item out of view has its rectangle outside the viewport.
    // That rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The text opens with the operator's name, so it matches only while the session is the one init
// starts for MARIA.
const QString PermissionRefusal = QStringLiteral("Sr(a). MARIA\nVocê não tem permissão para acessar este menu!\n"
                                                 "Verifique suas permissões de acesso junto ao administrador do sistema...");

} // namespace

class TestSidePane : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Belongs to the main window and is fetched anew in init; after cleanup it must not be used.
    SidePane *pane = nullptr;

    // Where button k stands in the pane for its tag.
    int expectedTop(int k) const
    {
        // The top stack counts down from the pane's upper edge: buttons 0, 1 and 2 stand at 0, 21
        // and 42 pixels.
        if (pane->buttonTag(k) == QLatin1String("TOP"))
            return px(k * 315);
        // The bottom stack counts up from the lower edge: button 4 starts 21 pixels above it and
        // button 3 starts 42 above. The position depends on the button's index, not on how many
        // are down there.
        return pane->picLeftPane()->height() - px((5 - k) * 315);
    }

    void checkButtons()
    {
        // Compares whole rectangles, so width and height are covered too. The expected place
        // follows the tag the pane reports, so a wrong tag would go unnoticed here; tests that
        // care about tags check them separately.
        for (int k = 0; k < SidePane::GroupCount; ++k) {
            QPushButton *button = pane->cmdButton(k);
            QCOMPARE(button->geometry(), QRect(0, expectedTop(k), pane->picLeftPane()->width(), px(315)));
        }
    }

private slots:
    void init()
    {
        resetSeams();
        // The session has to exist before the main window opens. The false argument is the one the
        // limited-operator test turns to true.
        Session::instance().start(2, QStringLiteral("MARIA"), false, 1, QStringLiteral("CLINICA"));
        Database::setConnectionString(QString());
        QVERIFY(openSession(main));
        pane = main->sidePane();
        QVERIFY(pane);
    }

    void cleanup()
    {
        // The window goes first, so that it is never alive over a cleared session.
        WindowRegistry::discardMainWindow();
        Session::instance().clear();
    }

    void loadsOnTheFirstGroup()
    {
        QCOMPARE(pane->objectName(), QStringLiteral("Picture2"));
        QCOMPARE(pane->x(), 0);
        QCOMPARE(pane->height(), main->mdiArea()->height());
        // The child area begins exactly where the pane ends, with no gap or overlap.
        QCOMPARE(main->mdiArea()->x(), pane->width());
        QCOMPARE(pane->paneWidth(), 2500);
        QCOMPARE(pane->picLeftPane()->geometry(), QRect(px(40), px(30), px(2500), pane->height() - px(100)));
        // The pane is 180 twips wider than its content, which starts 40 in. The remaining 140,
        // about 9 pixels, form the strip on the right where the splitter is gripped.
        QCOMPARE(pane->width(), px(2500 + 180));

        const QStringList captions = {"&Cadastros", "&Exames", "&Faturamento", "&Relatórios", "&Utilitários"};
        const QStringList tips = {"Cadastros Gerais...", "Controle Financeiro...", "Controle Financeiro...",
                                  "Relatórios Diversos...", "Utilitários do Sistema..."};
        for (int k = 0; k < SidePane::GroupCount; ++k) {
            QCOMPARE(pane->cmdButton(k)->objectName(), QStringLiteral("cmdButton_%1").arg(k));
            QCOMPARE(pane->cmdButton(k)->text(), captions.at(k));
            QCOMPARE(pane->cmdButton(k)->toolTip(), tips.at(k));
            QCOMPARE(pane->buttonTag(k), k == 0 ? QStringLiteral("TOP") : QStringLiteral("BOTTOM"));
        }
        checkButtons();
        QCOMPARE(pane->treeTag(), QStringLiteral("Cadastros"));
        QCOMPARE(pane->Tree1()->y(), px(310));
        QCOMPARE(pane->Tree1()->height(), pane->picLeftPane()->height() - px(1340));
        QCOMPARE(main->selectedGroup(), 0);
    }

    void groups_data()
    {
        // The tag is not the button's caption: Exames carries Financeiro and Faturamento carries
        // Caixa. Keys and texts are parallel lists in display order, so Fin24 standing after Fin26
        // is part of what is checked.
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Cadastros") << 0 << "Cadastros"
                                   << QStringList{"Cad1", "Cad2", "Cad4", "Cad5", "Cad6", "Cad7", "Cad8", "Cad9"}
                                   << QStringList{"Usuários", "Clínica", "Médicos", "Empresas", "Funcionários", "Prestadoras",
                                                  "Exames Complementares", "Riscos Ocupacionais"};
        // The clinical questionnaire and the visual-acuity form are not available: no node.
        QTest::newRow("Exames") << 1 << "Financeiro"
                                << QStringList{"Fin15", "Fin21", "Fin22", "Fin23", "Fin25", "Fin26", "Fin24"}
                                << QStringList{"Atestado de Saúde Ocupacional (S-2220)", "Acuidade Visual", "Audiometria",
                                               "Encaminhamento Externo", "Exame Toxicologico (S-2221)",
                                               "Acidente de Trabalho - CAT (S-2210)", "Gerenciador de XML e-Social"};
        QTest::newRow("Faturamento") << 2 << "Caixa" << QStringList{"Fin18", "Fin20"}
                                     << QStringList{"Faturamento", "Custo dos Exames"};
        QTest::newRow("Relatórios") << 3 << "Relatorios" << QStringList{"Relat1"} << QStringList{"Exames Realizados"};
        QTest::newRow("Utilitários") << 4 << "Utilitarios" << QStringList{"Util2", "Util5", "Util6", "Util8", "Util9", "Util11"}
                                     << QStringList{"Trocar de Empresa...", "Calculadora...", "Calendário...",
                                                    "Realizar Backup...", "Restaurar Backup...", "Configuração"};
    }
    void groups()
    {
        QFETCH(int, group);
        QFETCH(QString, tag);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, texts);
        // The main window's public member, as the login calls it.
        static_cast<MainWindow *>(main)->cmdButton_Click(group);
        QCOMPARE(pane->selectedGroup(), group);
        QCOMPARE(main->selectedGroup(), group);
        QCOMPARE(pane->treeTag(), tag);
        QCOMPARE(nodeKeys(pane->Tree1()), keys);
        QCOMPARE(nodeTexts(pane->Tree1()), texts);
        // From the start the chosen button and those before it stack at the top, the rest at the bottom.
        for (int k = 0; k < SidePane::GroupCount; ++k)
            QCOMPARE(pane->buttonTag(k), k <= group ? QStringLiteral("TOP") : QStringLiteral("BOTTOM"));
        checkButtons();
        // The tree hangs below the chosen button. For group 2 that is 630 twips, or 42 pixels,
        // plus the 310 twips that also apply to group 0.
        QCOMPARE(pane->Tree1()->y(), px(group * 315) + px(310));
        QCOMPARE(pane->Tree1()->x(), -px(20));
        QVERIFY(pane->Tree1()->isVisible());
        // Choosing a group hands the focus to the tree, so its entries can be reached from the
        // keyboard at once.
        QCOMPARE(QApplication::focusWidget(), pane->Tree1());
    }

    void buttonsSlideBothWays()
    {
        // Jumping from group 0 to 3 must carry buttons 1 and 2 up as well, leaving only button 4
        // at the bottom.
        QTest::mouseClick(pane->cmdButton(3), Qt::LeftButton);
        QCOMPARE(nodeTexts(pane->Tree1()), QStringList{"Exames Realizados"});
        QCOMPARE(pane->Tree1()->y(), pane->cmdButton(3)->y() + px(310));
        QCOMPARE(pane->cmdButton(4)->y(), pane->picLeftPane()->height() - px(315));

        // Group 1 after group 3: buttons 2 and 3 go back down.
        QTest::mouseClick(pane->cmdButton(1), Qt::LeftButton);
        QCOMPARE(pane->buttonTag(2), QStringLiteral("BOTTOM"));
        QCOMPARE(pane->buttonTag(3), QStringLiteral("BOTTOM"));
        checkButtons();
        // Seven is the count for Exames alone; a tree that was not emptied first would still hold
        // the entry of Relatórios.
        QCOMPARE(pane->Tree1()->topLevelItemCount(), 7);
        QCOMPARE(nodeTexts(pane->Tree1()).last(), QStringLiteral("Gerenciador de XML e-Social"));

        // The shown group again: rebuilt, nothing moves.
        const QRect before = pane->cmdButton(2)->geometry();
        QTest::mouseClick(pane->cmdButton(1), Qt::LeftButton);
        QCOMPARE(pane->cmdButton(2)->geometry(), before);
        // Choosing the shown group again must replace the nodes: appending them would give 14.
        QCOMPARE(pane->Tree1()->topLevelItemCount(), 7);
    }

    void keyboardLettersOfButtonsAndMenus()
    {
        main->activateWindow();
        // Shortcuts are only delivered in the active window, so the keys have to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(main));
        // Evaluated again for each key, because choosing a group moves the focus to the tree. The
        // main window takes the key when nothing has the focus.
        const auto receiver = [this]() { return QApplication::focusWidget() ? QApplication::focusWidget() : main; };
        // "&Exames" and "&Faturamento" are the buttons' own letters.
        QTest::keyClick(receiver(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(pane->selectedGroup(), 2);
        QTest::keyClick(receiver(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(pane->selectedGroup(), 1);
        // "&Cadastros" is a menu of the menu bar too: Alt+C opens the menu, not the group.
        QTest::keyClick(receiver(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnSistema"));
        // An open popup would keep taking input, so it is closed before the test ends.
        QApplication::activePopupWidget()->close();
        QCOMPARE(pane->selectedGroup(), 1);
        QCOMPARE(pane->cmdButton(0)->text(), QStringLiteral("&Cadastros"));
    }

    void layoutFollowsTheWindow()
    {
        // With group 2 chosen there are buttons in both stacks, so the resize tests those fixed to
        // the top and those that follow the lower edge.
        QTest::mouseClick(pane->cmdButton(2), Qt::LeftButton);
        main->showNormal();
        main->resize(700, 600);
        // The resize reaches the pane through the event loop, so this waits for it; the direct
        // comparisons after it rely on the new height being in place.
        QTRY_COMPARE(pane->height(), main->mdiArea()->height());
        QCOMPARE(pane->picLeftPane()->height(), pane->height() - px(100));
        checkButtons();
        QCOMPARE(pane->Tree1()->height(), pane->picLeftPane()->height() - px(1340));
        // After a resize the tree stands at 0, whereas choosing a group puts it at minus px(20),
        // as groups checks.
        QCOMPARE(pane->Tree1()->x(), 0);

        // Minimized and restored, the layout is as it was.
        const QRect tree = pane->Tree1()->geometry();
        const QRect last = pane->cmdButton(4)->geometry();
        main->showMinimized();
        QTRY_VERIFY(main->isMinimized());
        main->showNormal();
        QTRY_VERIFY(!main->isMinimized());
        QCOMPARE(pane->Tree1()->geometry(), tree);
        QCOMPARE(pane->cmdButton(4)->geometry(), last);

        // Hidden (the toolbar's "Menu"), the child area takes the whole width; shown again, as before.
        const int areaLeft = main->mdiArea()->x();
        // Hiding the pane must free its width for the child area. Showing it again has to restore
        // both the area's left edge and the tree's rectangle.
        pane->hide();
        QTRY_COMPARE(main->mdiArea()->x(), 0);
        pane->show();
        QTRY_COMPARE(main->mdiArea()->x(), areaLeft);
        QCOMPARE(pane->Tree1()->geometry(), tree);
    }

    // An entry the pane's width cuts shows its whole text as a tooltip; one that fits shows none.
    void entriesThatDoNotFitHaveTheirTextAsATooltip()
    {
        // Exames is the group used because its long captions overflow the starting width while at
        // least one other fits.
        QTest::mouseClick(pane->cmdButton(1), Qt::LeftButton);
        QTreeWidget *tree = pane->Tree1();
        // Works out the overflow independently of the pane, from the text's width in the tree's
        // font plus the icon, against the visible width.
        const auto cut = [tree](QTreeWidgetItem *item) {
            return tree->fontMetrics().horizontalAdvance(item->text(0)) + tree->iconSize().width() > tree->viewport()->width();
        };
        // The grip is worked out at each call since the pane's width changes between drags. The
        // move is built by hand because QTest::mouseMove has no parameter for a held button, and
        // sendEvent delivers it before the release.
        const auto dragTo = [this](int x) {
            const QPoint grip(pane->width() - 3, pane->height() / 2);
            QTest::mousePress(pane, Qt::LeftButton, {}, grip);
            QMouseEvent move(QEvent::MouseMove, QPointF(x, grip.y()), pane->mapToGlobal(QPointF(x, grip.y())), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pane, &move);
            QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(x, grip.y()));
        };

        QTreeWidgetItem *xml = nodeOf(tree, QStringLiteral("Fin24"));
        QVERIFY(xml);
        QCOMPARE(xml->text(0), QStringLiteral("Gerenciador de XML e-Social"));
        QVERIFY(cut(xml));
        QCOMPARE(xml->toolTip(0), xml->text(0));
        // Counts the entries without a tooltip, so the loop cannot pass with every entry cut.
        int fitting = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->toolTip(0).isEmpty()) {
                QVERIFY2(!cut(item), qPrintable(item->text(0)));
                ++fitting;
            } else {
                QCOMPARE(item->toolTip(0), item->text(0));
            }
        }
        QVERIFY(fitting > 0);

        // Widened, every entry fits; narrowed again, the long one is cut again.
        dragTo(px(6000));
        // 6000 twips are 400 pixels, wide enough for all texts; the tooltips have to be cleared,
        // not merely left from the narrower width.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QCOMPARE(tree->topLevelItem(i)->toolTip(0), QString());
        dragTo(px(2500));
        // Reading through the old xml pointer also relies on the drags keeping the tree's items; a
        // rebuilt tree would have deleted it.
        QCOMPARE(xml->toolTip(0), xml->text(0));
    }

    void splitterDrag_data()
    {
        QTest::addColumn<int>("toX");  // -1: left of the strip; -2: beyond the main window's inner width
        QTest::newRow("narrower") << 100;
        QTest::newRow("left of the strip") << -1;
        QTest::newRow("beyond the inner width") << -2;
    }
    void splitterDrag()
    {
        QFETCH(int, toX);
        // Read before the drag, since the limit on the right depends on the width of the pane's
        // parent.
        const int inner = pane->parentWidget()->width();
        const QPoint grip(pane->width() - 3, pane->height() / 2);  // the margin the pane does not cover
        QVERIFY(!pane->picLeftPane()->geometry().contains(grip));
        QTest::mousePress(pane, Qt::LeftButton, {}, grip);
        QVERIFY(pane->dragging());
        // Turns the row's code into a real position: -40 lies left of the pane, inner + 30 lies
        // past the parent's right edge, and 100 is used as it is.
        const int x = toX == -1 ? -40 : toX == -2 ? inner + 30 : toX;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, grip.y()), pane->mapToGlobal(QPointF(x, grip.y())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &move);
        // The width follows the pointer within limits. 100 pixels give 1500 twips, a negative
        // position gives 0, and one too far right stops 50 twips short of the parent's width: with
        // 700 pixels inside, 10500 - 50 = 10450.
        const int expected = toX == -1 ? 0 : toX == -2 ? pixelsToTwips(inner, 96) - 50 : pixelsToTwips(x, 96);
        QCOMPARE(pane->paneWidth(), expected);
        QCOMPARE(pane->picLeftPane()->width(), px(expected));
        QCOMPARE(pane->width(), px(expected + 180));
        checkButtons();
        // The release is kept at 0 or more, and it must end the drag even when the pointer had
        // gone beyond the limits.
        QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(qMax(0, x), grip.y()));
        QVERIFY(!pane->dragging());

        // A move without a press does not drag.
        QMouseEvent again(QEvent::MouseMove, QPointF(50, grip.y()), pane->mapToGlobal(QPointF(50, grip.y())), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        // Neither event button nor held button is set. Had this move counted as a drag, the width
        // would have become 750 twips.
        QApplication::sendEvent(pane, &again);
        QCOMPARE(pane->paneWidth(), expected);
    }

    void nodeOpensItsEntry_data()
    {
        // The window column is the name the entry must open, and also the name under which the
        // stub is registered.
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::newRow("Médicos") << 0 << "Cad4" << "frmMedicos";
        QTest::newRow("Prestadoras, not on the menu bar") << 0 << "Cad7" << "frmPrestadoras";
        QTest::newRow("Exame Toxicologico") << 1 << "Fin25" << "frmExameToxicologico";
        QTest::newRow("Faturamento") << 2 << "Fin18" << "frmFaturamento";
        QTest::newRow("Exames Realizados") << 3 << "Relat1" << "frmCaixa";
        QTest::newRow("Configuração") << 4 << "Util11" << "frmConfig";
    }
    void nodeOpensItsEntry()
    {
        QFETCH(int, group);
        QFETCH(QString, key);
        QFETCH(QString, window);
        // Registration comes before the click, so that the entry finds a factory under its name.
        registerStub(window);
        main->cmdButton_Click(group);
        clickNode(pane->Tree1(), key);
        QVERIFY(main->childWindow(window));
        QVERIFY(MessageBoxes::shown().isEmpty());

        // Enter on the node does the same: the window comes to the front, not doubled.
        main->addChild(new StubWindow);
        pane->Tree1()->setFocus();
        // The key acts on the current item, so both the focus and the current node are set before
        // it is sent.
        pane->Tree1()->setCurrentItem(nodeOf(pane->Tree1(), key));
        QTest::keyClick(pane->Tree1(), Qt::Key_Return);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), main->childWindow(window));
    }

    void limitedOperatorRefusedOnTheTree_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::newRow("Usuários") << 0 << "Cad1" << "frmOperador";
        QTest::newRow("Exames Realizados") << 3 << "Relat1" << "frmCaixa";
    }
    void limitedOperatorRefusedOnTheTree()
    {
        QFETCH(int, group);
        QFETCH(QString, key);
        QFETCH(QString, window);
        registerStub(window);
        // The limited operator's session starts after the main window is open, so the restriction
        // must be read from the current session and not remembered from opening.
        Session::instance().start(3, QStringLiteral("JOSE"), true, 1, QStringLiteral("CLINICA"));
        main->cmdButton_Click(group);
        // The answer is queued before the click, because the refusal box comes up while the click
        // is being handled.
        MessageBoxes::answer(MsgResult::Ok);
        clickNode(pane->Tree1(), key);
        // The entry is available: the refusal is the limited operator's, not the permission message.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Você não tem acesso a este menu. Procurar o administrador do sistema."));
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenação!"));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QVERIFY(!main->childWindow(window));
    }

    void unavailableOrUnknownNodes_data()
    {
        // permissionMessage separates two outcomes: entries that are known but not available raise
        // the refusal, while a key that does not belong to its tag, or an unknown tag, is ignored
        // without a box.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("permissionMessage");
        QTest::newRow("clinical questionnaire") << "Financeiro" << "Fin16" << true;
        QTest::newRow("visual-acuity form") << "Financeiro" << "Fin17" << true;
        QTest::newRow("companion finance program") << "Caixa" << "Fin19" << true;
        QTest::newRow("a key of another group") << "Cadastros" << "Fin15" << false;
        QTest::newRow("a number the group lacks") << "Utilitarios" << "Util4" << false;
        QTest::newRow("an unknown tag") << "Agenda" << "Cad1" << false;
    }
    void unavailableOrUnknownNodes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QFETCH(bool, permissionMessage);
        // With factories in place for these two names, opening either would succeed and show up in
        // the window count compared at the end.
        registerStub(QStringLiteral("frmFCO"));
        registerStub(QStringLiteral("frmASO"));
        const int before = int(main->openSubWindows().size());
        if (permissionMessage)
            MessageBoxes::answer(MsgResult::Ok);
        // Called directly with tag and key, because these pairs have no node in the tree to click.
        pane->Tree1_NodeClick(tag, key);
        if (permissionMessage) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            QCOMPARE(MessageBoxes::last().text, PermissionRefusal);
            QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
            QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        } else {
            QVERIFY(MessageBoxes::shown().isEmpty());
        }
        // Refused or ignored, the click must leave the number of child windows as it was.
        QCOMPARE(int(main->openSubWindows().size()), before);
    }
};

TALVORA_TEST_MAIN(TestSidePane)
#include "tst_sidepane.moc"
