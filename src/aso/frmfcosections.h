#pragma once

#include <QComboBox>
#include <QStringList>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace talvora {

class ScrollingPanel;

// The sections of the occupational clinical questionnaire. Each is built here once and shown both as a tab
// of the questionnaire and as a window of its own, so that the two never differ. Nothing is kept: a
// section starts empty, or at its initial texts, every time it is built.
namespace FcoSections {

// Tab 2's scrolling panel: its viewport and panel heights in twips, and the last value of its bar.
constexpr int HistoriaViewportTwips = 5895;
constexpr int HistoriaPanelTwips = 12735;
constexpr int HistoriaScrollMax = 70;

// The identification frame across the top of the questionnaire.
QGroupBox *identificacao(QWidget *parent);

QWidget *dadosPessoais(QWidget *parent);          // tab 0
QWidget *anamneseOcupacional(QWidget *parent);    // tab 1
// Tab 2: the panel with its bar named `scrollBarName`, already at its top.
ScrollingPanel *historiaOcupacional(QWidget *parent, const QString &scrollBarName);
QWidget *anamneseClinica(QWidget *parent);        // tab 3
QWidget *antecedentesFamiliares(QWidget *parent); // tab 4
QWidget *habitosVida(QWidget *parent);            // tab 5
QWidget *examesClinicos(QWidget *parent);         // tab 6
QWidget *conclusao(QWidget *parent);              // tab 7
QWidget *recomendacoes(QWidget *parent);          // tab 8

// The pieces the sections are made of, for the section windows that carry content of their own.
namespace QuestionnaireFields {

// The text box `txtFields(index)`; with `lines` above 1 a box of that many lines.
QWidget *text(QWidget *parent, int index, const QString &initial = QString(), int lines = 1);
// A text box the questionnaire does not number.
QLineEdit *plainText(QWidget *parent);
QPlainTextEdit *lines(QWidget *parent, int count);
// A date box with the blank as placeholder: "  /  /    " while empty. `index` >= 0 names it MaskEdBox1(index).
QLineEdit *date(QWidget *parent, int index = -1);
QLabel *label(QWidget *parent, const QString &caption, QWidget *buddy = nullptr);
// A list that accepts only its items and starts empty.
QComboBox *fixedList(QWidget *parent, const QStringList &items);
// A list that also accepts typing and starts with `initial`.
QComboBox *editableList(QWidget *parent, const QStringList &items, const QString &initial);
QGroupBox *frame(QWidget *parent, const QString &title);

} // namespace QuestionnaireFields

} // namespace FcoSections

} // namespace talvora
