/*
 * Checks the window frmFCO from the outside: its tabs, captions, starting values, option groups,
 * scrolling, sizes and menu entry. Each test gets its own session from init(), mostly opens the
 * window through open(), and leaves the closing to cleanup(). Tests that look inside a tab go
 * through page(), which shows it and settles its layout before anything is measured or clicked.
 * Helpers shared with the fixture turn widgets into text, captions() for what is displayed and
 * fieldState() for what is entered, so that whole pages can be compared as string lists. Sizes are
 * written in twips and converted by tw().
 */
#include "aso/fcofixture.h"
#include "aso/frmfco.h"
#include "aso/frmfcocontrols.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/sidepane.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testmain.h"

#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>

using namespace talvora;
using namespace talvora::test;
using namespace talvora::test::fco;

namespace {

// There are 1440 twips to an inch, so at 96 dots an inch 15 of them make a pixel: tw(3000) is 200.
int tw(int twips)
{
    return twipsToPixels(twips, 96);
}

} // namespace

class TestFrmFCO : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;

    // Null if the main window does not bring up a frmFCO, so each caller checks the result before
    // using it. It needs `main`, which init() sets.
    frmFCO *open()
    {
        return qobject_cast<frmFCO *>(main->showChild(QStringLiteral("frmFCO")));
    }

    // The inner pieces of lists, multi-line boxes and grids, which those controls lay out themselves.
    static bool partOfAComplexControl(QWidget *w, QWidget *area)
    {
        // Climbs from the parent of `w` up to `area`, leaving both out of the test. A combo box
        // itself is therefore still checked while its inner line edit is not. inherits() also
        // matches subclasses, so tables and multi-line boxes count as scroll areas.
        for (QWidget *p = w->parentWidget(); p && p != area; p = p->parentWidget())
            if (p->inherits("QComboBox") || p->inherits("QAbstractScrollArea"))
                return true;
        return false;
    }

    // Brings a tab to the front and returns its page with its geometry settled; without this a
    // page that has not been shown yet could still have provisional sizes.
    QWidget *page(frmFCO *fco, int tab)
    {
        fco->SSTab1->setCurrentIndex(tab);
        QWidget *p = fco->SSTab1->widget(tab);
        // Forces the layout now rather than at the next layout event; processEvents() then
        // delivers the resizes that follow from it.
        if (p->layout())
            p->layout()->activate();
        QCoreApplication::processEvents();
        return p;
    }

private slots:
    void init()
    {
        resetSeams();
        Database::setConnectionString(QString());
        // When this fails Qt Test does not run the test function, so no test goes on with a null
        // `main`.
        QVERIFY(openSession(main));
    }

    void cleanup() { closeSession(); }

    void nineTabsInTwoRowsAndTheFirstChosen()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        QCOMPARE(fco->windowTitle(), u("Ficha Clínica Ocupacional"));
        QCOMPARE(fco->Frame1->title(), u("Identificação Funcionário:"));
        const QStringList expected = {u("Dados Pessoais"), u("Anamnese Ocupacional"), u("História Ocupacional"),
                                      u("Anamnese Clínica"), u("Antecedentes Familiares"), u("Hábitos de Vida"),
                                      u("Exames Clínicos"), u("Conclusão/ Diagnóstico"), u("Recomendações")};
        QCOMPARE(fco->SSTab1->count(), 9);
        // Tabs 0 to 4 make up row 0 and tabs 5 to 8 row 1. Each button's height is compared with
        // the first of its row, which is tab 0 or tab 5.
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(fco->SSTab1->tabText(i), expected.at(i));
            QCOMPARE(fco->SSTab1->rowOf(i), i < 5 ? 0 : 1);
            // The tabs of one row stand side by side, the second row under the first.
            QCOMPARE(fco->SSTab1->tabButton(i)->y(), fco->SSTab1->tabButton(i < 5 ? 0 : 5)->y());
        }
        // The loop proves that each row is level in itself; this proves that the second is below
        // the first.
        QVERIFY(fco->SSTab1->tabButton(5)->y() > fco->SSTab1->tabButton(0)->y());
        QCOMPARE(fco->SSTab1->currentIndex(), 0);

        // A click on a tab of the second row shows its page.
        QTest::mouseClick(fco->SSTab1->tabButton(7), Qt::LeftButton);
        // Page and button are checked as a pair, for the new tab and the old one: page 7 visible
        // and its button down, page 0 hidden and its button up.
        QCOMPARE(fco->SSTab1->currentIndex(), 7);
        QVERIFY(fco->SSTab1->widget(7)->isVisible());
        QVERIFY(!fco->SSTab1->widget(0)->isVisible());
        QVERIFY(fco->SSTab1->tabButton(7)->isChecked());
        QVERIFY(!fco->SSTab1->tabButton(0)->isChecked());
    }

    void theIdentificationFrame()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        // captions() puts the kind of widget in front of the text or name, as in "label CPF:" or
        // "box txtFields_5".
        QStringList shown = captions(fco->Frame1);
        QStringList expected = {u("label Empresa:"), u("box txtFields_14"), u("box txtFields_12"), u("label Funcionário:"),
                                u("box txtFields_2"), u("box txtFields_3"), u("label CPF:"), u("box txtFields_5")};
        // Sorted on both sides, so the order of the widgets does not matter, but one too many or
        // too few still fails.
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // The two search buttons carry dots for a caption and are disabled.
        const auto searches = fco->Frame1->findChildren<QPushButton *>();
        QCOMPARE(searches.size(), 2);
        for (QPushButton *search : searches) {
            QCOMPARE(search->text(), QStringLiteral("..."));
            QVERIFY(!search->isEnabled());
        }
    }

    void theFiveButtonsChangeNothing()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        // Filled first, so that a button which cleared or reset fields would show up in the
        // comparison; on an empty window it could go unnoticed.
        fillEverything(fco);
        const QStringList before = fieldState(fco);
        // Taken after the window is open, so it includes frmFCO itself; a button that opened or
        // closed a child window would change the number.
        const int open = int(main->openSubWindows().size());
        QPushButton *buttons[] = {fco->cmdNovo, fco->cmdEditar, fco->cmdApagar, fco->cmdImprimir, fco->cmdSair};
        const QStringList expected = {u("&Novo"), u("&Editar"), u("&Apagar"), u("&Imprimir"), u("&Sair")};
        // The buttons stay enabled and are really clicked. &Sair is among them, so the window must
        // still be there afterwards, which the lookup by name below confirms.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(buttons[i]->text(), expected.at(i));
            QVERIFY(buttons[i]->isEnabled());
            QTest::mouseClick(buttons[i], Qt::LeftButton);
            // Gives anything a click has posted the chance to happen before the state is compared.
            QCoreApplication::processEvents();
        }
        QCOMPARE(fieldState(fco), before);
        QCOMPARE(int(main->openSubWindows().size()), open);
        QCOMPARE(main->childWindow(QStringLiteral("frmFCO")), fco);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void theTabsShowTheirSections_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("buttons");
        // Captions are written as plain literals and read as UTF-8 here, since they contain
        // accented letters.
        const auto row = [](const char *tag, int tab, const char *frame, std::initializer_list<const char *> buttons) {
            QStringList list;
            for (const char *b : buttons)
                list << QString::fromUtf8(b);
            QTest::newRow(tag) << tab << QString::fromUtf8(frame) << list;
        };
        // The texts are compared as one list, so a new button has to be entered at the place where
        // buttonsOfFrame() reports it and not just at the end.
        row("worker", 0, "Identificação do Trabalhador:", {"Masculino", "Feminino"});
        row("income", 0, "Renda Individual (SM):", {"1 até 3", "3 até 5", "5 até 10", ">10"});
        row("schooling", 0, "Escolaridade:",
            {"Analfabeto", "Fund. Incomp.", "Fund. Comp.", "Médio Incomp.", "Médio Completo", "Superior Incomp",
             "Superior Completo"});
        row("marital status", 0, "Estado Civil:",
            {"Solteiro(a)", "Casado(a)", "Viúvo(a)", "Divorciado(a)", "União estável", "Outro"});
        row("past history", 1, "História Ocupacional Pregressa:", {"Sim", "Não"});
        row("present history", 2, "História Ocupacional Atual:",
            {"Sim", "Não", "Turno", "Diurno", "Noturno", "Variável"});
        row("chemical", 2, "Quimicos:",
            {"Gases", "Poeiras", "Névoas", "Vapores", "Fumos", "Solventes", "Cimento", "Ácidos", "Álcalis",
             "Hidrocarbonetos"});
        row("physical", 2, "Físicos:",
            {"Ruídos", "Radiações Ionizantes", "Radiações não Ionizantes", "Vibração", "Frio", "Calor", "Umidade"});
        row("biological", 2, "Biológicos:",
            {"Ruídos", "Radiações Ionizantes", "Radiações não Ionizantes", "Vibração", "Frio", "Calor", "Umidade"});
        row("ergonomic", 2, "Ergonômicos:",
            {"Posturas Inadequadas", "Movimento Repetitivo", "Movimento Inadequado", "Esforço Físico",
             "Iluminação Inadequada"});
        // An empty frame name looks for the frame without a title; the habits on tab 5 use the
        // same way.
        row("accident", 2, "", {"Acidente Típico", "Acidente de Trajeto", "Doença"});
        row("clinical history", 3, "Anamnese Clínica:",
            {"Viroses da Infância", "Hipertensão", "Diabetes ou glicemia elevada", "Dislipidemia", "Obesidade",
             "Patologias da Tireóide", "Alergias", "Internamentos clínicos", "Cirurgias", "Hemotransfusões", "Traumas",
             "Patologias do Sist. Hematológico", "Patologias do Sist. Osteomuscular", "Asma", "Rinite",
             "Outras Patologias do Ap. Respiratório", "Patologias do Ap. Gastrointestinal",
             "Varizes de membros inferiores", "Doenças do Ap. Cárdio-Vascular", "Patologias do Ap. Genito-urinário",
             "Patologias do Sistema Nervoso", "Patologias Psíquicas", "Hepatite", "Hérnia", "DST", "Neoplasia",
             "Hanseníase", "Outros"});
        row("medication", 3, "Uso de medicação:",
            {"Não", "para Diabetes", "para HÁS", "Colesterol Alto", "Obesidade", "Outra medicação?"});
        // The trailing blanks belong to the captions and count in the comparison. The three texts
        // come twice because the frame has two sets of boxes.
        row("vaccination", 3, "Situação Vacinal:",
            {"Esquema Vacinal Completo   ", "Esquema Vacinal Incompleto    ", "Necessidade de Dose de Reforço ",
             "Esquema Vacinal Completo   ", "Esquema Vacinal Incompleto    ", "Necessidade de Dose de Reforço "});
        row("family", 4, "Antecedentes Familiares:",
            {"Hipertensão", "Diabetes", "Cardiopatia", "Infarto", "Acidente Vascular Cerebral (derrame)",
             "Patologias da Tireóide", "Patologia do Sist. Nervoso", "Patologias Psiquiátricas",
             "Patologias do Sist.Respiratório", "História de Atopia", "Tuberculose", "Neoplasias", "Outros"});
        row("smoking", 5, "Tabagismo", {"Não Fumante", "Fumante", "Ex-fumante"});
        row("drinking", 5, "Uso de bebidas alcoolicas:", {"Nunca", "Sim", "Atualmente Não"});
        // Buttons for several questions share this frame, so "Não" comes twice and "Nunca" stands
        // beside answers to other questions.
        row("habits", 5, "",
            {"Nenhuma ou esporádico ( sedentário)", "Ativo ( 30 minutos/ 5 vezes semana)", "Não",
             "Sim (>= 5 vezes/semana)", "Não (ingere diariamente) ", "Sim ( ingere   1 vez/dia)", "Não", "Quase sempre",
             "Sempre", "Normal", "Alterado", "Nunca", "Esporadicamente", "Freqüentemente"});
        row("conclusion", 7, "Conclusão:",
            {"Apto", "Apto co restrições:", "Inapto Temporário", "Inapto Definitivo", "Exame não concluído"});
        row("conduct", 7, "Conduta:",
            {"Emissão do ASO", "Encaminhamento para especialista ", "Deverá retornar para atendimento após",
             "Investigação de nexo causal", "Emissão de CAT", "Outra. Especificar: "});
    }
    void theTabsShowTheirSections()
    {
        QFETCH(int, tab);
        QFETCH(QString, frame);
        QFETCH(QStringList, buttons);
        frmFCO *fco = open();
        QVERIFY(fco);
        // An exact comparison of number, order and spelling, unlike
        // captionsListsAndBoxesOfTheTabs(), which accepts extra captions.
        QCOMPARE(buttonsOfFrame(page(fco, tab), frame), buttons);
    }

    void captionsListsAndBoxesOfTheTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");  // each as many times as listed, at least
        // Each text starts with the kind of widget: label, box, list, frame or column. A list is
        // written as its entries joined by "|", as in "list Sim|Não".
        const auto row = [](const char *tag, int tab, std::initializer_list<const char *> texts) {
            QStringList list;
            for (const char *t : texts)
                list << QString::fromUtf8(t);
            QTest::newRow(tag) << tab << list;
        };
        row("personal data", 0,
            {"label Endereço:", "box txtFields_0", "label RG:", "box txtFields_4", "label Telefone:", "box txtFields_7",
             "label Naturalidade:", "box txtFields_8", "label UF:", "box txtFields_10", "label Admissão:",
             "box MaskEdBox1_1", "label Nascimento:", "box MaskEdBox1_0", "label Idade:", "box txtFields_6",
             "label Sexo:"});
        // The "column" entries are the headings of the grid on this tab.
        row("past history", 1,
            {"label Empresa:", "box txtFields_9", "label Setor:", "box txtFields_11", "label Cargo/ Função:",
             "box txtFields_13", "label Período:", "box txtFields_15", "label Riscos Ocupacionais:", "box txtFields_16",
             "label EPI/EPC:", "label Especificar:", "box txtFields_17", "column Empresa", "column Setor",
             "column Cargo/ Função", "column Período", "column Riscos Ocupacionais", "column EPI/EPC"});
        // "list Sim|Não" is named four times, once for each accident question, so the tab needs at
        // least four such lists.
        row("present history", 2,
            {"label Setor:", "box txtFields_20", "label Cargo:", "box txtFields_19", "label Função:", "box txtFields_18",
             "label Tempo na função:", "box txtFields_21", "label Mudou de função desde o último exame?",
             "label Regime de trabalho:", "label Descrição das atividades desenvolvidas:", "box txtFields_22",
             "label Risco ocupacional presente no ambiente de trabalho:", "box txtFields_23", "box txtFields_24",
             "box txtFields_25", "box txtFields_26", "label Acidentes Mecânicos", "box txtFields_27",
             "label EPI/ EPC: Quais?", "box txtFields_28", "label Acidente de Trabalho/  Doença Ocupacional?:",
             "list Sim|Não", "label Período Ocorrido (Provável):", "box txtFields_29",
             "label Acidente de Trabalho/  Doença Ocupacional?", "list Sim|Não", "label Tempo de Afastamento:",
             "box txtFields_30", "label Houve emissão de CAT?", "list Sim|Não", "label Houve encaminhamento ao INSS?",
             "list Sim|Não", "label Descrição:", "box txtFields_31"});
        row("clinical history", 3,
            {"label Especificar:", "box txtFields_32", "label Anti-Tetânica: ",
             "label Outras de interesse ocupacional ou de saúde pública (Especificar):  ", "box txtFields_33"});
        // The degree list is named once here although the window has thirteen of them;
        // everyListStartsAsItShould() has the exact number.
        row("family", 4, {"label Grau de Parentesco", "list 1|2|3|4", "label Grau de Parentesco", "frame Observações"});
        // The repeated texts are deliberate: "label Especificar:" comes four times and "label
        // anos" twice, and the page must have at least as many.
        row("habits", 5,
            {"label Fumou durante", "box txtFields_36", "label anos", "label Abstênio há", "box txtFields_37",
             "label semanas/ meses/ dias", "label Quantidade", "box txtFields_38", "label unidades/ dia",
             "label Bebeu durante", "box txtFields_41", "label anos", "label Abstênio há", "box txtFields_40",
             "label semanas/ meses/ dias", "label Consumo/ Semana", "label Tipo bebida:", "box txtFields_39",
             "label Uso de outras drogas?", "list Sim|Não", "label Qual(is):", "box txtFields_44",
             "label Atividade Física:", "label Especificar:", "box txtFields_34", "label Alimentação:",
             "label Dieta especial?", "list Sim|Não", "label Especificar:", "box txtFields_35",
             "label Dieta Rica em Gordura?", "label Dieta Pobre em Fibra?", "label Sal (Extra) Adicional?",
             "label Ritmo de sono:", "label Especificar:", "box txtFields_42", "label Lazer?", "label Especificar:",
             "box txtFields_43"});
        // A single "list Normal|Alterado" is asked for, although seven systems have one.
        row("clinical exams", 6,
            {"frame História Clínica Atual:", "frame Dados Vitais:", "label FC:", "box txtFields_46", "label bat/min",
             "label PA1:", "box txtFields_47", "label mmHg", "label Auscultação:", "box txtFields_48", "label Cardíaca",
             "label Peso :", "box txtFields_49", "label Kg", "label Altura:", "box txtFields_50", "label cm",
             "label IMC:", "box txtFields_51", "label Kg/cm2", "label FR:", "box txtFields_52", "label inc. resp./min",
             "label Temp:", "box txtFields_53", "label ºC", "label Auscultação", "box txtFields_54", "label Pulmonar",
             "frame Interrogatório Sistemático:", "list Normal|Alterado", "label Sistema respiratório:",
             "label Sistema Cardio-Vascular:", "label Sistema Genito Urinário:", "label Sistema Digestivo:",
             "label Sistema Osteoarticular:", "label Sistema Nervoso:", "label Outros:", "box txtFields_45",
             "label Observações:"});
        row("diagnosis", 7,
            {"frame Hipóteses Diagnósticas:", "label Condição Clínica:", "label CID 10 (tabela)", "box txtFields_59",
             "box txtFields_58", "box txtFields_57", "box txtFields_56", "box txtFields_55", "box txtFields_1",
             "box txtFields_61", "box txtFields_60", "label Observações:", "box txtFields_62"});
        row("recommendations", 8, {"box txtFields_63"});
    }
    void captionsListsAndBoxesOfTheTabs()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        frmFCO *fco = open();
        QVERIFY(fco);
        const QStringList all = captions(page(fco, tab));
        // Both sides are counted, so a text listed twice must be found twice: one "label anos" on
        // the habits tab would fail. Captions that are not listed are let through, and the message
        // prints the whole page.
        for (const QString &caption : expected)
            QVERIFY2(all.count(caption) >= expected.count(caption),
                     qPrintable(QStringLiteral("'%1' missing from %2").arg(caption, all.join(QLatin1String(", ")))));
    }

    void everyListStartsAsItShould()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        int fixed = 0;
        int editable = 0;
        // findChildren() reaches the pages that are not in front as well, so no tab has to be
        // opened for this.
        const auto lists = fco->findChildren<QComboBox *>();
        for (QComboBox *list : lists) {
            // Being editable tells the two kinds apart: the editable lists open on "Não", their
            // second entry, and the others with nothing chosen, which is index -1 and an empty
            // text.
            if (list->isEditable()) {
                ++editable;
                QCOMPARE(list->currentText(), u("Não"));
                QCOMPARE(list->itemText(0), u("Sim"));
                QCOMPARE(list->itemText(1), u("Não"));
            } else {
                ++fixed;
                QCOMPARE(list->currentIndex(), -1);
                QCOMPARE(list->currentText(), QString());
            }
        }
        // Exact totals, so a list added to the window has to be counted in one of these two lines.
        QCOMPARE(editable, 2);        // other drugs, special diet
        QCOMPARE(fixed, 4 + 13 + 7);  // the accident questions, the relatives' degrees, the systems
    }

    void reopenedItStartsEmptyAgain()
    {
        // The first round fills the window and closes it; the second opens it again and must find
        // the same blank state.
        for (int round = 0; round < 2; ++round) {
            frmFCO *fco = open();
            QVERIFY(fco);
            const QStringList state = fieldState(fco);
            QVERIFY(!state.isEmpty());
            // Each entry names the kind, the field and its value. The order of the branches
            // matters: the fields that start with a template or a single blank are picked out
            // before the general "text " branch, which demands an empty value and would fail them.
            for (const QString &field : state) {
                // The blank after the number ends the name, so a longer number starting with 21
                // would not match. The expression further down covers fields 36 to 39, 40, 41 and
                // 44, which start with one blank.
                if (field.startsWith(QLatin1String("text txtFields_21 ")))
                    QCOMPARE(field, QStringLiteral("text txtFields_21 '    anos      meses'"));
                else if (field.startsWith(QLatin1String("text txtFields_29 ")))
                    QCOMPARE(field, u("text txtFields_29 '     Mês/      Ano'"));
                else if (field.startsWith(QLatin1String("text txtFields_30 ")))
                    QCOMPARE(field, QStringLiteral("text txtFields_30 '     dias'"));
                else if (QRegularExpression(QStringLiteral("^text txtFields_(3[6-9]|4[014]) ")).match(field).hasMatch())
                    QVERIFY2(field.endsWith(QLatin1String(" ' '")), qPrintable(field));
                else if (field.startsWith(QLatin1String("text MaskEdBox1_")))
                    QVERIFY2(field.endsWith(QLatin1String(" '  /  /    '")), qPrintable(field));
                else if (field.startsWith(QLatin1String("text ")) || field.startsWith(QLatin1String("lines ")))
                    QVERIFY2(field.endsWith(QLatin1String(" ''")), qPrintable(field));
                else if (field.startsWith(QLatin1String("bar ")))
                    QVERIFY2(field.endsWith(QLatin1String(" 0")), qPrintable(field));
                else if (field.startsWith(QLatin1String("list ")))
                    QVERIFY2(field.endsWith(QLatin1String("[-1] ")) || field.endsWith(u("[1] Não")), qPrintable(field));
                else
                    QVERIFY2(field.endsWith(QLatin1String(" -")), qPrintable(field));  // no box ticked, no option chosen
            }
            // In the second round this shows that tab 4, left in front at the end of the first, is
            // not remembered.
            QCOMPARE(fco->SSTab1->currentIndex(), 0);
            // What the operator enters is lost when the window closes.
            fillEverything(fco);
            fco->SSTab1->setCurrentIndex(4);
            // Makes sure that filling really changed something; otherwise the second round would
            // find a blank window without proving anything.
            QVERIFY(fieldState(fco) != state);
            QVERIFY(closeWindow(fco));
        }
    }

    // Six rows, one for each group of option buttons that the test counts. In some of them, such
    // as the schooling, `first` stands after `second` on the form, so moving backwards is tried
    // too.
    void optionsOfAFrameExcludeEachOtherOnly_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("sex") << 0 << u("Identificação do Trabalhador:") << u("Masculino") << u("Feminino");
        QTest::newRow("income") << 0 << u("Renda Individual (SM):") << u("1 até 3") << u(">10");
        QTest::newRow("schooling") << 0 << u("Escolaridade:") << u("Médio Completo") << u("Analfabeto");
        QTest::newRow("marital status") << 0 << u("Estado Civil:") << u("Outro") << u("Casado(a)");
        QTest::newRow("protective equipment") << 1 << u("História Ocupacional Pregressa:") << u("Sim") << u("Não");
        QTest::newRow("changed function") << 2 << u("História Ocupacional Atual:") << u("Não") << u("Sim");
    }
    void optionsOfAFrameExcludeEachOtherOnly()
    {
        QFETCH(int, tab);
        QFETCH(QString, frame);
        QFETCH(QString, first);
        QFETCH(QString, second);
        frmFCO *fco = open();
        QVERIFY(fco);
        QGroupBox *box = frameTitled(page(fco, tab), frame);
        QVERIFY(box);
        // buttonIn() is asked for a radio button, so a check box with the same caption does not
        // serve; the check below stops the test if either is missing.
        auto *a = buttonIn<QRadioButton>(box, first);
        auto *b = buttonIn<QRadioButton>(box, second);
        QVERIFY(a && b);
        // Every other group has an option chosen, which the clicks below must leave alone.
        QList<QAbstractButton *> others;
        int optionGroups = 0;
        const auto groups = fco->findChildren<QButtonGroup *>();
        for (QButtonGroup *group : groups) {
            // value(0) gives null for an empty group instead of failing, and the cast then skips
            // it just like the group of tab buttons.
            if (!qobject_cast<QRadioButton *>(group->buttons().value(0)))
                continue;  // the tabs
            ++optionGroups;
            // The group under test is counted but not touched, so its first choice is made by
            // a->click() below.
            if (group->buttons().contains(a))
                continue;
            group->buttons().constFirst()->click();
            others << group->buttons().constFirst();
        }
        // Guards the loop above: if two frames came to share a group, the number would drop and
        // the independence check would cover less.
        QCOMPARE(optionGroups, 6);
        // Choosing `b` after `a` must release `a`; the loop after it then looks whether the
        // choices in the other five groups survived both clicks.
        a->click();
        QVERIFY(a->isChecked());
        b->click();
        QVERIFY(b->isChecked());
        QVERIFY(!a->isChecked());
        for (QAbstractButton *other : others)
            QVERIFY2(other->isChecked(), qPrintable(other->text()));
    }

    // Pairs that contradict each other, such as fit and unfit, can be ticked together: check boxes
    // do not exclude one another as the option buttons do.
    void checkBoxesOfAGroupAreIndependent_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("smoker and non-smoker") << 5 << u("Tabagismo") << QStringList({u("Não Fumante"), u("Fumante")});
        QTest::newRow("fit and unfit") << 7 << u("Conclusão:") << QStringList({u("Apto"), u("Inapto Definitivo")});
        QTest::newRow("day and night shifts") << 2 << u("História Ocupacional Atual:")
                                              << QStringList({u("Diurno"), u("Noturno"), u("Variável")});
        // The blanks at the end are part of the caption that buttonIn() looks for.
        QTest::newRow("vaccination twice") << 3 << u("Situação Vacinal:")
                                           << QStringList({u("Esquema Vacinal Completo   "), u("Esquema Vacinal Incompleto    ")});
    }
    void checkBoxesOfAGroupAreIndependent()
    {
        QFETCH(int, tab);
        QFETCH(QString, frame);
        QFETCH(QStringList, ticked);
        frmFCO *fco = open();
        QVERIFY(fco);
        QGroupBox *box = frameTitled(page(fco, tab), frame);
        QVERIFY(box);
        QList<QCheckBox *> boxes;
        for (const QString &caption : ticked) {
            auto *check = buttonIn<QCheckBox>(box, caption);
            QVERIFY(check);
            // A check box answers a click on its indicator or caption and not on the empty space
            // beside them, so the click goes 4 pixels from the left edge at half height rather
            // than to the centre.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            boxes << check;
        }
        // Looked at after all the clicks, so a box that a later click had cleared would be found.
        for (QCheckBox *check : boxes)
            QVERIFY2(check->isChecked(), qPrintable(check->text()));
    }

    void historyTabScrollsByAHundredTwipsAUnit()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        // The tab is shown first; positions and visible parts mean little on a page that has not
        // been laid out.
        QWidget *tab = page(fco, 2);
        auto *bar = fco->findChild<QScrollBar *>(QStringLiteral("VSHistoria"));
        auto *viewport = fco->findChild<QFrame *>(QStringLiteral("Frame15"));
        auto *panel = fco->findChild<QFrame *>(QStringLiteral("Frame16"));
        QVERIFY(bar && viewport && panel);
        QCOMPARE(bar->minimum(), 0);
        // One unit is 100 twips, so 70 units move the panel by 7000.
        QCOMPARE(bar->maximum(), 70);
        QCOMPARE(bar->value(), 0);
        // The viewport shows 5895 twips, 393 pixels, of a panel that is 12735 high, 849 pixels.
        QCOMPARE(viewport->height(), tw(5895));
        QCOMPARE(panel->height(), tw(12735));
        QCOMPARE(panel->y(), 0);
        QCOMPARE(viewport->frameShape(), QFrame::NoFrame);
        QCOMPARE(panel->frameShape(), QFrame::NoFrame);
        QVERIFY(inside(viewport, tab));

        QLabel *inss = labelIn(panel, u("Houve encaminhamento ao INSS?"));
        QVERIFY(inss);
        // The question about the INSS is near the lower end of the panel, which makes it the
        // witness for scrolling: out of sight at 0, in sight at 70, out again at the end.
        QVERIFY(!inside(inss, viewport));  // out of sight at first

        bar->setValue(70);
        // The panel moves up inside the still viewport, so its y is negative. Its lower edge is
        // then at 12735 - 7000 = 5735 twips, within the 5895 of the viewport.
        QCOMPARE(panel->y(), tw(-7000));
        QVERIFY(inside(inss, viewport));
        // The buddy is the field tied to the label; seeing the question without its answer would
        // not be enough.
        QVERIFY(inside(inss->buddy(), viewport));
        // The end of the panel is in sight.
        QVERIFY(panel->geometry().bottom() < viewport->height());

        // Starts from the middle, so that a step in either direction has room.
        bar->setValue(30);
        QCOMPARE(panel->y(), tw(-3000));
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // one arrow click
        QCOMPARE(panel->y(), tw(-3100));
        // Takes the bar from 31 back to 30: a page step is one unit, the same as a single step.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);  // one click on the track
        QCOMPARE(panel->y(), tw(-3000));
        bar->setValue(0);
        QCOMPARE(panel->y(), 0);
        QVERIFY(!inside(inss, viewport));
    }

    void itOpensAtItsLeastSizeAndWidensItsFrames()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        // The sizes under test belong to the surrounding MDI sub-window, not to the form inside
        // it.
        QMdiSubWindow *sub = subWindowOf(fco);
        QVERIFY(sub);
        const QSize least(tw(12500), tw(9450));
        QCOMPARE(sub->size(), least);
        // 11500 is the least width of 12500 less 1000 twips, and the same margin holds after the
        // resize below.
        QCOMPARE(fco->Frame1->width(), tw(11500));
        QCOMPARE(fco->SSTab1->width(), tw(11500));
        // The bar of buttons and the tabs stand whole within the window, one under the other.
        QVERIFY(inside(fco->cmdSair, fco));
        QVERIFY(inside(fco->SSTab1, fco));
        // The button's position is mapped to the form because y() alone would be relative to its
        // own parent. Together with the next line it fixes the order from top to bottom: frame,
        // tabs, buttons.
        QVERIFY(fco->SSTab1->geometry().bottom() < fco->cmdNovo->mapTo(fco, QPoint(0, 0)).y());
        QVERIFY(fco->Frame1->geometry().bottom() < fco->SSTab1->y());

        // 200 pixels wider and 40 higher; the frame and the tabs must take up the whole gain in
        // width.
        sub->resize(least.width() + tw(3000), least.height() + tw(600));
        QCOMPARE(fco->Frame1->width(), sub->width() - tw(1000));
        QCOMPARE(fco->SSTab1->width(), sub->width() - tw(1000));

        // Dragged smaller than its least size, it is set back.
        sub->resize(tw(6000), tw(4000));
        // Lets the window put its size right before it is measured.
        QCoreApplication::processEvents();
        // Both directions are given up: 6000 by 4000 twips goes back to 12500 by 9450, and the
        // frames to 11500.
        QCOMPARE(sub->size(), least);
        QCOMPARE(fco->Frame1->width(), tw(11500));
        QCOMPARE(fco->SSTab1->width(), tw(11500));
    }

    void minimizingAndMaximizingRaiseNothing()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        QMdiSubWindow *sub = subWindowOf(fco);
        QVERIFY(sub);
        const QSize normal = sub->size();
        // Each change of state is followed by processEvents(), so the resize it causes has reached
        // the form before the checks.
        sub->showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(sub->isMinimized());
        // The minimized window is far narrower than the margin allows for, yet the frame keeps its
        // width instead of following it down.
        QCOMPARE(fco->Frame1->width(), tw(11500));
        sub->showNormal();
        QCoreApplication::processEvents();
        // Compared with the size noted before minimizing; the same is asked again after
        // maximizing, so neither trip leaves the window altered.
        QCOMPARE(sub->size(), normal);
        sub->showMaximized();
        QCoreApplication::processEvents();
        QVERIFY(sub->isMaximized());
        sub->showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(sub->size(), normal);
        QCOMPARE(fco->Frame1->width(), tw(11500));
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(main->childWindow(QStringLiteral("frmFCO")), fco);
    }

    void noCaptionIsCutAndNothingStandsOutsideItsFrame()
    {
        frmFCO *fco = open();
        QVERIFY(fco);
        // -1 is the identification frame above the tabs, which belongs to no page; the other
        // values are tab numbers.
        for (int tab = -1; tab < fco->SSTab1->count(); ++tab) {
            QWidget *area = tab < 0 ? fco->Frame1 : page(fco, tab);
            const auto widgets = area->findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                // isVisibleTo() leaves out widgets that are hidden within the area themselves, and
                // the pieces inside lists and grids are placed by those controls.
                if (!w->isVisibleTo(area) || partOfAComplexControl(w, area))
                    continue;
                // Used in the messages alone: the class with the caption of a button or label, or
                // with the object name where there is neither.
                const QString what = w->metaObject()->className() + QStringLiteral(" ") +
                                     (qobject_cast<QAbstractButton *>(w) ? static_cast<QAbstractButton *>(w)->text()
                                      : qobject_cast<QLabel *>(w)         ? static_cast<QLabel *>(w)->text()
                                                                          : w->objectName());
                // A wrapping check box may be narrow as long as it is high enough for the lines
                // its width gives. Labels on one line and option buttons are measured by width
                // instead, and labels with word wrap get no size check here.
                if (auto *wrap = qobject_cast<WrapCheckBox *>(w))
                    QVERIFY2(wrap->height() >= wrap->heightForWidth(wrap->width()), qPrintable(what));
                else if ((qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->wordWrap()) || qobject_cast<QRadioButton *>(w))
                    QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
                // Whole within each frame that holds it, but the scrolling viewport, which the panel overflows.
                for (QWidget *holder = w->parentWidget(); holder && holder != fco; holder = holder->parentWidget()) {
                    // Stops the climb, so a widget on the scrolling panel is checked against its
                    // own frames and the panel, but not against the viewport or what lies outside
                    // it.
                    if (holder->objectName() == QLatin1String("Frame15"))
                        break;
                    QVERIFY2(inside(w, holder), qPrintable(what + QStringLiteral(" in ") + holder->metaObject()->className()));
                }
            }
        }
    }

    void theMenuEntryStaysHiddenAndTheSidePaneHasNoNode()
    {
        // The window can be opened by name, as the other tests do, even though no menu entry or
        // tree node offers it.
        QVERIFY(WindowRegistry::isRegistered(QStringLiteral("frmFCO")));
        QAction *entry = main->menuBar()->findChild<QAction *>(QStringLiteral("mnFinanceiro_16"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), u("Ficha Clínica Ocupacional"));
        QVERIFY(!entry->isVisible());
        QVERIFY(!entry->isEnabled());
        // A disabled QAction does not fire when triggered, so no window may come of this.
        entry->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!main->childWindow(QStringLiteral("frmFCO")));

        auto *pane = main->findChild<SidePane *>();
        QVERIFY(pane);
        // The tree is looked at after switching to each group in turn, because one look would
        // cover just the group that happens to be open.
        for (int group = 0; group < SidePane::GroupCount; ++group) {
            pane->cmdButton_Click(group);
            QTreeWidget *tree = pane->Tree1();
            // The iterator visits nodes at all depths, so an entry nested under another would be
            // found as well.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                QVERIFY((*it)->text(0) != u("Ficha Clínica Ocupacional"));
        }
        QVERIFY(main->openSubWindows().isEmpty() || !main->childWindow(QStringLiteral("frmFCO")));
        QVERIFY(MessageBoxes::shown().isEmpty());
    }
};

TALVORA_TEST_MAIN(TestFrmFCO)
#include "tst_frmfco.moc"
