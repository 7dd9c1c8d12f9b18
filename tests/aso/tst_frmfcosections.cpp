/*
 * Drives the section windows of the frmFCO form through the real main window and checks their
 * captions, sizes, starting values, scrolling and layout. A test opens a window by class name
 * through the session's MDIPrincipal, then reads the live widgets with helpers such as captions,
 * fieldState and inside, which return plain lists or yes/no answers to compare. Expected geometry
 * is written in twips and converted to pixels just before comparing. The session is opened before
 * a test function and closed after it, so tests share no windows and may run in any order. Two
 * larger tests are table driven, with a row per window class.
 */
#include "aso/fcofixture.h"
#include "aso/frmfco.h"
#include "aso/frmfcocontrols.h"
#include "aso/frmfcosectionwindows.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QRegularExpression>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::fco;

namespace {

// Expected geometry is converted at a fixed 96 dpi, whatever the screen reports. An inch is 1440
// twips, so 15 twips make one pixel: a client height of 6165 twips comes to 411 pixels.
int tw(int twips)
{
    return twipsToPixels(twips, 96);
}

// Expected captions of the left column, top to bottom, 16 in all. They are compared character by
// character, so the doubled space in "acordo  com", the space before a comma and the spelling with
// "ü" are part of the expectation; tidying them here makes the test fail.
const QStringList RecommendationsLeft = {
    u("Seguir orientações sobre hábitos saudáveis de vida de acordo  com folhetos explicativos recebidos"),
    u("Medir a pressão arterial com mais freqüência"),
    u("Praticar exercícios físicos regularmente"),
    u("Aumentar a atividade física gradativamente, até chegar a pelo menos, 30 minutos ao dia , 5 dias na semana"),
    u("Reduzir a ingestão de sal"),
    u("Reduzir a ingestão de gorduras"),
    u("Reduzir a ingestão de doces, massas, pães, bolos"),
    u("Aumentar a ingestão de vegetais, frutas e fibras"),
    u("Usar medicação conforme prescrição médica"),
    u("Repetir exames"),
    u("Evitar o hábito de fumar"),
    u("Abandonar o hábito de fumar"),
    u("Reduzir o consumo de bebidas alcoólicas"),
    u("Não ingerir bebidas alcoólicas"),
    u("Aumentar a ingestão de líquidos"),
    u("Fazer controle da glicemia"),
};
// The 11 captions of the right column. They are appended to the left list for the comparison, so
// the first one here has index 16 in the combined order.
const QStringList RecommendationsRight = {
    u("Evitar contato com animais domésticos"),
    u("Evitar contato com poeira doméstica"),
    u("Não realizar esforço físico intenso"),
    u("Usar protetor auricular em ambientes ruidosos"),
    u("Usar máscara em atividades com exposição a poeiras"),
    u("Usar luvas de proteção"),
    u("Usar óculos de segurança"),
    u("Fazer acompanhamento médico"),
    u("Evitar exposição ao sol"),
    u("Uso de protetor solar"),
    u("Outras"),
};

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data". The helpers stand above the slots label so that they are not taken for tests.
class TestFrmFCOSections : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;

    // Needs the session from init(), because it goes through main. Returns null when the window
    // could not be shown, so callers verify the result before using it.
    QWidget *open(const QString &className)
    {
        QWidget *w = main->showChild(className);
        // Queued show and layout events are delivered here; without this, callers could measure
        // widgets that do not have their final geometry yet.
        if (w)
            QCoreApplication::processEvents();
        return w;
    }

    // Tells whether w is an inner piece of a combo box or scrolling editor, such as a combo's line
    // edit or a text field's viewport. The walk starts at the parent, so the combo box itself
    // gives false and is still checked by the layout test, while its inner parts give true. It
    // stops at area, so ancestors outside the window have no say.
    static bool partOfAComplexControl(QWidget *w, QWidget *area)
    {
        for (QWidget *p = w->parentWidget(); p && p != area; p = p->parentWidget())
            if (p->inherits("QComboBox") || p->inherits("QAbstractScrollArea"))
                return true;
        return false;
    }

private slots:
    // Runs before each test function and again for each data row. The seams are reset and the
    // connection string cleared before the session opens, so that the session starts from that
    // state. If opening fails, Qt Test skips the test function, which would otherwise use main
    // without a session.
    void init()
    {
        resetSeams();
        Database::setConnectionString(QString());
        QVERIFY(openSession(main));
    }

    // Qt Test calls this even when a failed check has returned early from a test, so windows a
    // test leaves open do not need closing there.
    void cleanup() { closeSession(); }

    // Table for the opening test. Sizes stay in twips here and are converted in the test. The
    // column order, the order in which the row lambda streams its values and the column types must
    // agree, or Qt Test aborts on the mismatch.
    void eachWindowOpensEmptyAtItsSize_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("clientTwips");
        // Lists that are not editable; they must start with nothing selected.
        QTest::addColumn<int>("fixedLists");
        QTest::addColumn<int>("normalLists");  // editable, starting at "Normal"
        QTest::addColumn<int>("naoLists");     // editable, starting at "Não"
        // False leaves the window's position unchecked.
        QTest::addColumn<bool>("placesItself");
        const auto row = [](const char *name, const char *caption, QSize client, int fixed, int normal, int nao, bool place) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << client << fixed << normal
                                << nao << place;
        };
        // As a worked size, 11040 by 6165 twips is expected as 736 by 411 pixels.
        row("frmFCO_AnamOcupacional", "Anamnese Ocupacional", QSize(11040, 6165), 0, 0, 0, true);
        row("frmFCO_HistOcupacional", "História Ocupacional", QSize(10905, 6180), 4, 0, 0, true);
        row("frmFCO_AnamneseClinica", "Anamnese Clínica", QSize(11040, 6135), 0, 0, 0, true);
        row("frmFCO_Antecedentes", "Antecedentes Familiares", QSize(10815, 5790), 13, 0, 0, true);
        row("frmFCO_HabitosVida", "Hábitos de Vida", QSize(11070, 6390), 0, 0, 2, true);
        row("frmFCO_ExamesClinicos", "Exames Clínicos", QSize(10920, 6330), 7, 0, 0, true);
        // The 29 "Normal" lists match the 1 + 1 + 6 + 2 + 6 + 13 exam rows listed in
        // auxiliaryExamsHaveTheirGroupsAndRows, and the 13 "Não" lists match the rows of the
        // clinical analyses group. A row added to the window changes both tests.
        row("frmFCO_ExamesAuxilio", "Exames de Auxílio Diagnóstico", QSize(10875, 6615), 0, 29, 13, false);
        row("frmFCO_Conclusao", "Conclusão/ Diagnóstico", QSize(10080, 6990), 0, 0, 0, true);
        row("frmFCO_Recomendacoes", "Recomendações", QSize(11040, 8550), 0, 0, 0, true);
    }
    void eachWindowOpensEmptyAtItsSize()
    {
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QSize, clientTwips);
        QFETCH(int, fixedLists);
        QFETCH(int, normalLists);
        QFETCH(int, naoLists);
        QFETCH(bool, placesItself);

        // The second round reopens a window that was filled and closed in the first. It must be
        // empty again, so anything kept from the earlier instance shows up here.
        for (int round = 0; round < 2; ++round) {
            QWidget *window = open(className);
            QVERIFY(window);
            QCOMPARE(window->objectName(), className);
            QCOMPARE(window->windowTitle(), caption);
            QCOMPARE(window->size(), QSize(tw(clientTwips.width()), tw(clientTwips.height())));
            if (placesItself) {
                // Centred and then 1000 twips up and left: the formula's place, kept within the child area.
                QMdiSubWindow *sub = subWindowOf(window);
                // Centring is measured against the whole screen, while the limits below come from
                // the MDI viewport, which can be smaller.
                const QSize screen = window->screen()->geometry().size();
                const QSize room = sub->mdiArea()->viewport()->size();
                const int left = (screen.width() - sub->width()) / 2 - tw(1000);
                const int top = (screen.height() - sub->height()) / 2 - tw(1000);
                // The upper limit is applied first and zero last, so zero wins when the window is
                // wider than the room. For example, with a 1920 pixel screen and a 750 pixel
                // subwindow, left is 585 less about 67, or 518; in a viewport 1000 wide the limit
                // is 250, so x must be 250.
                QCOMPARE(sub->x(), qMax(0, qMin(left, room.width() - sub->width())));
                QCOMPARE(sub->y(), qMax(0, qMin(top, room.height() - sub->height())));
            }

            int fixed = 0;
            int normal = 0;
            int nao = 0;
            const auto lists = window->findChildren<QComboBox *>();
            // Editable lists are recognised by their starting text together with their first
            // items. A list that starts at the wrong text, or has its items in another order,
            // falls out of its count and makes the totals below fail.
            for (QComboBox *list : lists) {
                if (!list->isEditable()) {
                    ++fixed;
                    QCOMPARE(list->currentIndex(), -1);
                } else if (list->currentText() == QStringLiteral("Normal") && list->itemText(0) == QStringLiteral("Normal")
                           && list->itemText(1) == QStringLiteral("Alterado")) {
                    ++normal;
                } else if (list->currentText() == u("Não") && list->itemText(0) == QStringLiteral("Sim")) {
                    ++nao;
                }
            }
            QCOMPARE(fixed, fixedLists);
            QCOMPARE(normal, normalLists);
            QCOMPARE(nao, naoLists);

            // An entry of fieldState starts with the kind of field and ends with its value, so the
            // prefix picks the rule: plain text must be '', a date must show its bare mask, a
            // scroll bar 0, and the remaining kinds " -".
            for (const QString &field : fieldState(window)) {
                if (field.startsWith(QLatin1String("list ")))
                    continue;  // counted above
                // These fields must not be empty: 21, 29, 30, 36 to 41 and 44. The space closing
                // the pattern keeps longer numbers such as 210 from matching. This branch has to
                // come first, since the later ones demand an empty text or mask.
                if (QRegularExpression(QStringLiteral("^text txtFields_(21|29|30|3[6-9]|4[014]) ")).match(field).hasMatch())
                    QVERIFY2(!field.endsWith(QLatin1String(" ''")), qPrintable(field));  // initial texts, tested with the tabs
                else if (field.startsWith(QLatin1String("text ")) && field.contains(QLatin1Char('/')))
                    QVERIFY2(field.endsWith(QLatin1String(" '  /  /    '")), qPrintable(field));
                else if (field.startsWith(QLatin1String("text ")) || field.startsWith(QLatin1String("lines ")))
                    QVERIFY2(field.endsWith(QLatin1String(" ''")), qPrintable(field));
                else if (field.startsWith(QLatin1String("bar ")))
                    QVERIFY2(field.endsWith(QLatin1String(" 0")), qPrintable(field));
                else
                    QVERIFY2(field.endsWith(QLatin1String(" -")), qPrintable(field));
            }
            // Gives the next round something to find if values outlive the window.
            fillEverything(window);
            QVERIFY(closeWindow(window));
        }
        // Covers both rounds: opening, filling and closing a window with entered data must not
        // raise a message box.
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    // Pairs a window with the index of its page in SSTab1 of frmFCO. The page at index 0 has no
    // row here, nor do frmFCO_ExamesAuxilio and frmFCO_Recomendacoes.
    void aSectionWindowShowsWhatItsTabShows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("tab");
        QTest::newRow("occupational anamnesis") << u("frmFCO_AnamOcupacional") << 1;
        QTest::newRow("occupational history") << u("frmFCO_HistOcupacional") << 2;
        QTest::newRow("clinical anamnesis") << u("frmFCO_AnamneseClinica") << 3;
        QTest::newRow("family history") << u("frmFCO_Antecedentes") << 4;
        QTest::newRow("habits") << u("frmFCO_HabitosVida") << 5;
        QTest::newRow("clinical exams") << u("frmFCO_ExamesClinicos") << 6;
        QTest::newRow("conclusion") << u("frmFCO_Conclusao") << 7;
    }
    // Opens the full form and the section window side by side and uses the form's page as the
    // expectation, so a caption changed in only one of the two fails without any text being listed
    // here.
    void aSectionWindowShowsWhatItsTabShows()
    {
        QFETCH(QString, className);
        QFETCH(int, tab);
        // qobject_cast gives null both for a window that did not open and for one of another
        // class, so the single check below covers both.
        auto *fco = qobject_cast<frmFCO *>(open(QStringLiteral("frmFCO")));
        QVERIFY(fco);
        const QStringList ofTheTab = captions(fco->SSTab1->widget(tab));
        // Guards against an empty match: two windows without captions would compare equal.
        QVERIFY(ofTheTab.size() > 5);
        QWidget *window = open(className);
        QVERIFY(window);
        QCOMPARE(captions(window), ofTheTab);
        // The same field kinds in the same order, starting the same way.
        QCOMPARE(fieldState(window).size(), fieldState(fco->SSTab1->widget(tab)).size());
    }

    // Radio buttons of a frame exclude one another, while check boxes do not. Neither radio button
    // is set at first, so "unanswered" stays distinct from "Não".
    void optionsAndBoxesOfASectionWindow()
    {
        QWidget *window = open(QStringLiteral("frmFCO_HistOcupacional"));
        QVERIFY(window);
        QGroupBox *atual = frameTitled(window, u("História Ocupacional Atual:"));
        QVERIFY(atual);
        auto *sim = buttonIn<QRadioButton>(atual, u("Sim"));
        auto *nao = buttonIn<QRadioButton>(atual, u("Não"));
        QVERIFY(sim && nao);
        QVERIFY(!sim->isChecked() && !nao->isChecked());
        // The first click gives the second one something to clear; without it, the check that sim
        // is off would prove nothing.
        sim->click();
        nao->click();
        QVERIFY(nao->isChecked());
        QVERIFY(!sim->isChecked());
        auto *diurno = buttonIn<QCheckBox>(atual, u("Diurno"));
        auto *noturno = buttonIn<QCheckBox>(atual, u("Noturno"));
        diurno->click();
        noturno->click();
        QVERIFY(diurno->isChecked() && noturno->isChecked());
    }

    // One step of the bar moves the panel up by 100 twips, so value 70 puts it at -7000 twips.
    // Trying 69 as well shows that a single step moves by that amount and that scrolling back
    // works.
    void historyWindowScrollsAsItsTab()
    {
        QWidget *window = open(QStringLiteral("frmFCO_HistOcupacional"));
        QVERIFY(window);
        auto *bar = window->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
        auto *viewport = window->findChild<QFrame *>(QStringLiteral("Frame15"));
        auto *panel = window->findChild<QFrame *>(QStringLiteral("Frame16"));
        QVERIFY(bar && viewport && panel);
        QCOMPARE(bar->maximum(), 70);
        QVERIFY(inside(viewport, window));
        // This label must lie within the viewport at the end of the scroll range, which shows that
        // the range reaches far enough.
        QLabel *inss = labelIn(panel, u("Houve encaminhamento ao INSS?"));
        QVERIFY(inss);
        bar->setValue(70);
        QCOMPARE(panel->y(), tw(-7000));
        QVERIFY(inside(inss, viewport));
        bar->setValue(69);
        QCOMPARE(panel->y(), tw(-6900));
        bar->setValue(0);
        QCOMPARE(panel->y(), 0);
    }

    // Checks that the bar's range is just long enough. The panel is 20655 twips high and the
    // viewport 5895, so 14760 twips must scroll by; at 100 twips a step that is 147.6, rounded up
    // to 148.
    void auxiliaryExamsScrollToTheirLastGroup()
    {
        QWidget *window = open(QStringLiteral("frmFCO_ExamesAuxilio"));
        QVERIFY(window);
        auto *bar = window->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
        auto *viewport = window->findChild<QFrame *>(QStringLiteral("Frame15"));
        auto *panel = window->findChild<QFrame *>(QStringLiteral("Frame16"));
        QVERIFY(bar && viewport && panel);
        QCOMPARE(viewport->height(), tw(5895));
        QCOMPARE(panel->height(), tw(20655));
        QCOMPARE(viewport->frameShape(), QFrame::NoFrame);
        QCOMPARE(panel->frameShape(), QFrame::NoFrame);
        QVERIFY(inside(viewport, window));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->value(), 0);

        QGroupBox *analises = frameTitled(window, u("Exames de Análises Clínicas:"));
        QVERIFY(analises);
        QLabel *last = labelIn(analises, u("Parasitológico de fezes"));
        QLabel *observacoes = labelIn(analises, u("Observações:"));
        QVERIFY(last && observacoes);
        // The row has to be out of sight first, or finding it in view after scrolling would say
        // nothing about the bar.
        QVERIFY(!inside(last, viewport));

        // The last value is the least at which the panel's bottom reaches the viewport's.
        bar->setValue(bar->maximum() - 1);
        // At 147 the panel stands at -980 pixels and is 1377 high. QRect::bottom() is top + height
        // - 1, here 396, which is still past the 393 pixel viewport.
        QVERIFY(panel->geometry().bottom() >= viewport->height());
        bar->setValue(bar->maximum());
        QCOMPARE(bar->maximum(), 148);
        QCOMPARE(panel->y(), tw(-14800));
        // At 148 the top is near -987, which puts the bottom at about 389, so the last pixel row
        // is now in view.
        QVERIFY(panel->geometry().bottom() < viewport->height());
        QVERIFY(inside(last, viewport));
        // The buddy is the row's entry field, so the field as well as its caption must be
        // reachable.
        QVERIFY(inside(last->buddy(), viewport));
        QVERIFY(inside(observacoes, viewport));
        QVERIFY(inside(observacoes->buddy(), viewport));

        bar->setValue(0);
        QCOMPARE(panel->y(), 0);
        QVERIFY(!inside(last, viewport));
    }

    // Reads the rows from the label and buddy links instead of from object names. A new exam row
    // therefore needs its label's buddy set to its date field, or it is not seen as a row.
    void auxiliaryExamsHaveTheirGroupsAndRows()
    {
        QWidget *window = open(QStringLiteral("frmFCO_ExamesAuxilio"));
        QVERIFY(window);
        QStringList frames;
        // findChildren follows the order of the object tree, not positions on screen, so creating
        // the frames in another order fails the comparison below.
        for (QGroupBox *frame : window->findChildren<QGroupBox *>())
            frames << frame->title();
        QCOMPARE(frames, QStringList({u("Acuidade Visual"), u("Audiometria:"), u("Exames Toxicológicos:"),
                                      u("Radiografias:"), QString(), u("Exames de Análises Clínicas:")}));

        // The title is a plain C string because it serves both as the caption to look up and as
        // the failure message of QVERIFY2.
        struct Group
        {
            const char *title;
            QStringList rows;
        };
        const QList<Group> groups = {
            {"Acuidade Visual", {u("Exame de acuidade visual:")}},
            {"Audiometria:", {u("Exame de audiometria:")}},
            {"Exames Toxicológicos:",
             {u("Fenol urinário:"), u("Ácido hipúrico urinário"), u("Ac metil hipúrico urinário"), u("ALAU urinário"),
              u("Chumbo sanguíneo"), u("Outros")}},
            {"Radiografias:", {u("Radiografia do Tórax"), u("Outras")}},
            {"", {u("Espirometria"), u("ECG"), u("EEG"), u("Outros"), u("Outros"), u("Outros")}},
            {"Exames de Análises Clínicas:",
             {u("Hemograma"), u("Glicemia"), u("Colesterol Total "), u("LDL"), u("HDL"), u("Triglicérides"), u("Uréia"),
              u("Creatinina"), u("TGO/AST"), u("TGP/ALT"), u("Gama  GT"), u("Parcial de urina"),
              u("Parasitológico de fezes")}},
        };
        for (const Group &group : groups) {
            QGroupBox *frame = frameTitled(window, u(group.title));
            QVERIFY(frame);
            QStringList rows;
            QStringList headings;
            for (QLabel *label : frame->findChildren<QLabel *>()) {
                auto *date = qobject_cast<QLineEdit *>(label->buddy());
                // A label whose buddy is a date field names a row; one without a buddy is a column
                // heading; one tied to another kind of field is passed over. The mask is compared
                // by its start because inputMask() may carry a blank character after a semicolon.
                if (date && date->inputMask().startsWith(QLatin1String("99/99/9999"))) {
                    rows << label->text();
                    // displayText() keeps the blanks of the mask, whereas text() would drop them
                    // and return "//".
                    QCOMPARE(date->displayText(), QStringLiteral("  /  /    "));
                } else if (!label->buddy()) {
                    headings << label->text();
                }
            }
            QCOMPARE(rows, group.rows);
            QVERIFY2(headings.contains(QStringLiteral("Data:")) && headings.contains(QStringLiteral("Resultado:"))
                         && headings.contains(u("Conclusão:")),
                     group.title);
            // Only the clinical analyses group has 13 rows, so the row count stands in for its
            // title: that group must have the heading and the others must not.
            QCOMPARE(headings.contains(QStringLiteral("Ocupacional:")), group.rows.size() == 13);
        }

        // The seven findings of the right ear come first, then the same seven for the left, apart
        // from the ear named in the first caption.
        QCOMPARE(buttonsOfFrame(window, u("Audiometria:")),
                 QStringList({u("Ouvido Direito Normal"),
                              u("Rebaixamento auditivo nas freqüências 250Hz e/ou 6000Hz e/ou 8000Hz"),
                              u("Perda auditiva condutiva"), u("Perda auditiva mista"), u("Perda auditiva sensorioneural:"),
                              u("sugestiva de PAIRO"), u("não - sugestiva de PAIRO"), u("Ouvido Esquerdo Normal"),
                              u("Rebaixamento auditivo nas freqüências 250Hz e/ou 6000Hz e/ou 8000Hz"),
                              u("Perda auditiva condutiva"), u("Perda auditiva mista"), u("Perda auditiva sensorioneural:"),
                              u("sugestiva de PAIRO"), u("não - sugestiva de PAIRO")}));
        QGroupBox *audiometria = frameTitled(window, u("Audiometria:"));
        QLabel *gerenciamento = labelIn(audiometria, u("Gerenciamento audiométrico:"));
        QVERIFY(gerenciamento);
        // The label's own parent must hold exactly two line edits, so adding a field to that
        // container fails here.
        QCOMPARE(gerenciamento->parentWidget()->findChildren<QLineEdit *>().size(), 2);
        // The right ear's findings stand beside the left's; PAIRO indented under the sensorineural loss.
        auto *direito = buttonIn<QCheckBox>(audiometria, u("Ouvido Direito Normal"));
        auto *esquerdo = buttonIn<QCheckBox>(audiometria, u("Ouvido Esquerdo Normal"));
        // Positions are mapped to the window because x() and y() count from a widget's own parent,
        // and two boxes may have different parents.
        QCOMPARE(direito->mapTo(window, QPoint()).y(), esquerdo->mapTo(window, QPoint()).y());
        QVERIFY(esquerdo->mapTo(window, QPoint()).x() > direito->mapTo(window, QPoint()).x());
        auto *pairo = buttonIn<QCheckBox>(audiometria, u("sugestiva de PAIRO"));
        auto *sensorioneural = buttonIn<QCheckBox>(audiometria, u("Perda auditiva sensorioneural:"));
        QVERIFY(pairo->mapTo(window, QPoint()).x() > sensorioneural->mapTo(window, QPoint()).x());
        // Both ears' findings may be ticked together.
        direito->click();
        esquerdo->click();
        QVERIFY(direito->isChecked() && esquerdo->isChecked());
    }

    // The 16 left and 11 right captions make the 27 boxes, created column by column. The test
    // relies on that order: index 16 is the top of the right column.
    void recommendationsAreTwentySevenIndependentBoxes()
    {
        QWidget *window = open(QStringLiteral("frmFCO_Recomendacoes"));
        QVERIFY(window);
        QGroupBox *frame = frameTitled(window, u("Anamnese Clínica:"));
        QVERIFY(frame);
        QCOMPARE(buttonsOfFrame(window, u("Anamnese Clínica:")), RecommendationsLeft + RecommendationsRight);
        const auto boxes = frame->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 27);
        // Two columns, each top to bottom.
        for (int i = 0; i < boxes.size(); ++i) {
            const bool left = i < RecommendationsLeft.size();
            QCOMPARE(boxes.at(i)->x(), boxes.at(left ? 0 : 16)->x());
            // Index 0 has no box before it, and the box before index 16 is the bottom of the left
            // column, so neither can be required to stand lower than its predecessor.
            if (i != 0 && i != 16)
                QVERIFY(boxes.at(i)->y() > boxes.at(i - 1)->y());
        }
        QVERIFY(boxes.at(16)->x() > boxes.at(0)->x());
        for (QCheckBox *box : boxes) {
            // The click lands two pixels from the right edge at half height, so the box must react
            // across its full width and not just on the indicator.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));  // on the caption
            QVERIFY2(box->isChecked(), qPrintable(box->text()));
        }
        // The check inside the loop above would pass even in an exclusive group, where a click
        // clears the box ticked before. Looking at all of them again at the end shows that none
        // was cleared.
        for (QCheckBox *box : boxes)
            QVERIFY(box->isChecked());
    }

    void noCaptionIsCutAndNothingStandsOutsideItsFrame_data()
    {
        QTest::addColumn<QString>("className");
        for (const char *name : {"frmFCO_AnamOcupacional", "frmFCO_HistOcupacional", "frmFCO_AnamneseClinica",
                                 "frmFCO_Antecedentes", "frmFCO_HabitosVida", "frmFCO_ExamesClinicos",
                                 "frmFCO_ExamesAuxilio", "frmFCO_Conclusao", "frmFCO_Recomendacoes"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Tests layout by arithmetic: a widget must be large enough for its text and must lie inside
    // its ancestors up to the window. The fonts in use affect size hints, so a caption made longer
    // may need its widget resized.
    void noCaptionIsCutAndNothingStandsOutsideItsFrame()
    {
        QFETCH(QString, className);
        QWidget *window = open(className);
        QVERIFY(window);
        const auto widgets = window->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // Widgets hidden on purpose are left out, as are the inner parts of combo boxes and
            // scrolling editors, whose geometry Qt manages.
            if (!w->isVisibleTo(window) || partOfAComplexControl(w, window))
                continue;
            const QString what = w->metaObject()->className() + QStringLiteral(" ") +
                                 (qobject_cast<QAbstractButton *>(w) ? static_cast<QAbstractButton *>(w)->text()
                                  : qobject_cast<QLabel *>(w)         ? static_cast<QLabel *>(w)->text()
                                                                      : w->objectName());
            // A wrapping check box can be narrower than its text, so it is judged by the height
            // its width calls for. Labels on a single line and radio buttons are judged by width;
            // the remaining widgets only have to lie inside their holders.
            if (auto *wrap = qobject_cast<WrapCheckBox *>(w))
                QVERIFY2(wrap->height() >= wrap->heightForWidth(wrap->width()), qPrintable(what));
            else if ((qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->wordWrap()) || qobject_cast<QRadioButton *>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
            for (QWidget *holder = w->parentWidget(); holder; holder = holder->parentWidget()) {
                // Frame15 is the scroll viewport, and the panel in it is meant to be larger: 1377
                // pixels against 393 in frmFCO_ExamesAuxilio. The climb has to stop before the
                // comparison, or scrolled-out content would fail. Widgets on the panel are still
                // checked against the holders below the viewport.
                if (holder->objectName() == QLatin1String("Frame15"))
                    break;
                QVERIFY2(inside(w, holder), qPrintable(what + QStringLiteral(" in ") + holder->metaObject()->className()));
                if (holder == window)
                    break;
            }
        }
    }

    // Creates the windows straight from the registry, without showing them through main. The key,
    // the object name and the class name must agree, so renaming a class means changing its
    // registration too.
    void theTenWindowsAreCreatedByTheirClassNames()
    {
        for (const char *name : {"frmFCO", "frmFCO_AnamOcupacional", "frmFCO_HistOcupacional", "frmFCO_AnamneseClinica",
                                 "frmFCO_Antecedentes", "frmFCO_HabitosVida", "frmFCO_ExamesClinicos",
                                 "frmFCO_ExamesAuxilio", "frmFCO_Conclusao", "frmFCO_Recomendacoes"}) {
            // The test owns the window created, and unique_ptr deletes it before the next name is
            // tried.
            std::unique_ptr<QWidget> window(WindowRegistry::create(QString::fromLatin1(name)));
            QVERIFY2(window, name);
            QCOMPARE(window->objectName(), QString::fromLatin1(name));
            // The meta-object name includes the namespace. A class lacking Q_OBJECT would report
            // the name of its base class and fail here.
            QCOMPARE(QByteArray(window->metaObject()->className()), QByteArray("talvora::") + name);
        }
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included at the end,
// after the class, for its slots to be found.
TALVORA_TEST_MAIN(TestFrmFCOSections)
#include "tst_frmfcosections.moc"
