#pragma once

#include "platform/pageddocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace talvora {

// The report layer. A report is a definition, data and not painter code: its paper, width and margins, its
// font and five bands of elements, every measure in twips (1440 to the inch). A Report object is made from
// a definition, filled by name at run time (data source, captions, visibility, pictures) and drawn into a
// PagedDocument that the viewer shows, prints and saves as PDF.
//
// The definitions are aggregates: a later need (display formats, sums, page placeholders) is a new member
// with a default, and the definitions written before it stay as they are.

// A font as the reports name it: a family of the original layouts ("Arial", "Arial Narrow", ...), a size in
// points, and its styles.
struct ReportFont
{
    QString family = QStringLiteral("Arial");
    qreal points = 8.25;
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

// The family that prints a family the layouts name: "Arial" is printed in Liberation Sans, "Arial Narrow" in
// Liberation Sans Narrow, "Courier New" in Liberation Mono and "Verdana" in DejaVu Sans, fonts of the same
// widths; any other family is returned as it is.
QString reportFontFamily(const QString &family);
// The font to draw with, for a painter that measures in twips (its pixel size is the points × 20).
QFont reportFont(const ReportFont &font);

enum class ReportElementKind {
    Label,         // prints its caption, with the page placeholders below put in
    Field,         // prints the value of a column of the current row, in its display format
    Sum,           // prints the sum of a column over every row of the data source, in its display format
    Box,           // a rectangle with a thin solid border
    Line,          // a thin horizontal line from left, `width` long
    VerticalLine,  // a thin vertical line from top, `height` long
    Image,         // a picture, unscaled and cut at its area unless stretched or fitted
};

enum class ReportAlignment { Left, Center, Right };

// One element of a band. Its position is in twips from the left of the report's area (the left margin) and
// from the top of its band.
//
// A text (a label's caption, a field's or a sum's value) prints from the top of its area, wrapped at words.
// It is never silently lost: a text that does not fit prints in a smaller size of the font, down to 70 %: in
// an area lower than two lines of its font on one line first, and only then wrapped; in a higher area wrapped,
// in the largest size whose lines fit. What still does not fit at 70 %, in any area, is cut at a word and ends
// in "…". A label's tail is never cut: its caption is cut before it.
//
// A label's caption may hold the placeholders "%d" (the print date, dd/MM/yyyy), "%t" (the print time,
// HH:mm:ss), "%p" (the page's number) and "%P" (the number of pages). The document is laid out before a
// page is painted, so the number of pages is known on the first page too.
struct ReportElement
{
    QString name{};
    ReportElementKind kind = ReportElementKind::Label;
    QRect area{};                     // left, top, width, height
    std::optional<ReportFont> font{}; // none: the report's font
    ReportAlignment alignment = ReportAlignment::Left;
    bool visible = true;              // in the design; the run may change it
    QString caption{};                // a label's text
    QString tail{};                   // printed after a label's caption, whole: a cut shortens the caption
    QString column{};                 // a field's or a sum's column in the data source
    QString format{};                 // their display format (formatValue); empty: the value as stored text
    bool stretch = false;             // an image scaled to fill its area
    bool fit = false;                 // an image scaled to fit inside its area, its proportions kept, centred
    QColor fill{};                    // a box's inside; invalid leaves it clear
    QImage picture{};                 // an image's picture, set at run time

    // Loads the picture from a file; false (and no picture) when the file cannot be read as a picture.
    bool loadPicture(const QString &path);

    static ReportElement label(const QString &name, const QRect &area, const QString &caption,
                               std::optional<ReportFont> font = std::nullopt,
                               ReportAlignment alignment = ReportAlignment::Left);
    static ReportElement field(const QString &name, const QRect &area, const QString &column,
                               std::optional<ReportFont> font = std::nullopt,
                               ReportAlignment alignment = ReportAlignment::Left);
    static ReportElement sum(const QString &name, const QRect &area, const QString &column,
                             std::optional<ReportFont> font = std::nullopt,
                             ReportAlignment alignment = ReportAlignment::Left);
    static ReportElement box(const QString &name, const QRect &area);
    static ReportElement line(const QString &name, int left, int top, int width);
    static ReportElement verticalLine(const QString &name, int left, int top, int height);
    static ReportElement image(const QString &name, const QRect &area);

    // Copies with one design property changed, for writing definitions in one expression.
    ReportElement hidden() const;
    ReportElement stretched() const;
    ReportElement fitted() const;
    ReportElement filled(const QColor &colour) const;
    ReportElement formatted(const QString &format) const;
};

// A value as a field prints it in a display format: a number by BrFormat::formatNumber ("00000",
// "#,##0.00;(#,##0.00)"), a date by BrFormat::formatDate ("dd/MM/yyyy", "MMMM"); a text that reads as an
// amount or a date is formatted as one, any other text prints as it is. Null prints nothing; without a
// format the value prints as Values::text writes it.
QString formatValue(const QVariant &value, const QString &format);

// A rectangle given in millimetres (left, top, width, height), in twips. Its edges are rounded, not its
// size, so that areas that meet in millimetres meet in twips.
QRect mmRect(qreal left, qreal top, qreal width, qreal height);

// A band: its name, its height in twips (it never grows) and its elements, drawn in their order.
struct ReportSection
{
    QString name{};
    int height = 0;
    QList<ReportElement> elements{};

    // The element of that name (names compare without regard to case); nullptr when there is none.
    ReportElement *element(const QString &name);
    const ReportElement *element(const QString &name) const;
};

struct ReportMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static ReportMargins fromMm(qreal left, qreal top, qreal right, qreal bottom);
};

struct ReportDefinition
{
    QString name{};     // the report's own name; the viewer keeps one window per name
    QString caption{};  // the viewer's caption, and the name a saved PDF is offered under
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int width = 0;      // the report's area, from the left margin
    ReportMargins margins{};
    ReportFont font{};  // of the elements that name none
    // Printed only on its own paper: the viewer refuses a printer set to another one, and closes.
    bool paperRequired = false;
    // Drawn uniformly smaller, never larger, so that the report's width and the bands of a page holding one
    // detail (report header, page header, detail, report footer, page footer) fit inside the margins. The
    // elements keep their measures; the margins are not scaled.
    bool scaleToFit = false;
    // The bands. The report header prints once at the top of the first page, the page header at the top of
    // every page (below the report header on the first), the detail once per row of the data source, the
    // page footer at the foot of every page and the report footer once after the last row.
    ReportSection reportHeader{};
    ReportSection pageHeader{};
    ReportSection detail{};
    ReportSection pageFooter{};
    ReportSection reportFooter{};
};

// The rows a report prints. Columns are found without regard to case (PostgreSQL names them in lower case).
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    virtual bool hasColumn(const QString &column) const = 0;
    // The value of the column in row `row` (0 to rowCount() - 1); an invalid value when there is no such column.
    virtual QVariant value(int row, const QString &column) const = 0;
    // For reading many rows: a column's place, found once (-1 when the source reads by name only), and the
    // value at that place.
    virtual int columnIndex(const QString &column) const;
    virtual QVariant valueAt(int row, int index) const;
};

// Rows held by the report itself: a copy of what a query or a recordset gave.
class ReportRows : public ReportDataSource
{
public:
    explicit ReportRows(const QStringList &columns = {});

    void addRow(const QVariantList &values);  // in the order of the columns; missing values are Null

    QStringList columns() const { return m_columns; }
    // Every row, each holding a value for every column; shared, not copied.
    QList<QVariantList> rows() const { return m_rows; }
    int rowCount() const override { return int(m_rows.size()); }
    bool hasColumn(const QString &column) const override;
    QVariant value(int row, const QString &column) const override;
    int columnIndex(const QString &column) const override;
    QVariant valueAt(int row, int index) const override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// A report being filled and printed: a copy of its definition that the run changes by name. The same object
// serves print after print; each print sets again whatever it fills.
class Report
{
public:
    explicit Report(ReportDefinition definition);

    const ReportDefinition &definition() const { return m_definition; }
    QString name() const { return m_definition.name; }
    QString caption() const { return m_definition.caption; }

    // The rows of the detail band. Without a data source the detail prints once, its fields empty.
    void setDataSource(std::shared_ptr<const ReportDataSource> source);
    std::shared_ptr<const ReportDataSource> dataSource() const { return m_source; }

    // The band of that name (names compare without regard to case); nullptr when there is none.
    ReportSection *section(const QString &name);
    // The element `element` of the band `section`; nullptr when either is missing.
    ReportElement *element(const QString &section, const QString &element);
    // Sets the caption of the label `label` of the first of `sections` that has a label of that name; false
    // when none has.
    bool setLabelText(const QStringList &sections, const QString &label, const QString &text);
    // The picture of the image element `element` of `section` loaded from `path`; an empty path clears it.
    // False when there is no such element or the file is not a picture (the element then holds none).
    bool setPicture(const QString &section, const QString &element, const QString &path);

    // The columns that fields and sums are bound to and the data source does not have (they print nothing).
    QStringList missingColumns() const;

    // The report as it stands now, laid out on its pages. The document keeps its own copy of the elements and
    // of the values it prints, so a later change of the report or its rows leaves it as it is.
    std::shared_ptr<const PagedDocument> document() const;

private:
    ReportDefinition m_definition;
    std::shared_ptr<const ReportDataSource> m_source;
};

} // namespace talvora
