#include "platform/report.h"

#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QHash>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace talvora {

namespace {

// Borders and lines are drawn thin and solid: one pixel of a 96-dpi screen.
constexpr int LineWidth = 15;
// An image is drawn at 96 dots to the inch when not stretched.
constexpr int TwipsPerImagePixel = 15;
// A text line fits when its foot is no lower than this below its area's foot: rounding of the font's
// measures, never a visible part of a line.
constexpr qreal FitTolerance = 0.5;

QString lowerName(const QString &name)
{
    return name.toLower();
}

// The text as it is laid out: a carriage return, a line feed or the pair of them break the line, and a tab
// prints as a blank, as the layouts had it.
QString printable(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; }))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

Qt::Alignment horizontalAlignment(ReportAlignment alignment)
{
    switch (alignment) {
    case ReportAlignment::Center: return Qt::AlignHCenter;
    case ReportAlignment::Right: return Qt::AlignRight;
    case ReportAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

// A printed text is never silently lost. A text is laid out from the top of its area, broken at word
// boundaries (a word wider than the area anywhere), and the area never grows. A text that does not fit its
// area is printed in a smaller size of its font, down to MinimumShrink of it: in an area that holds one line
// of its font on one line first, and then, in any area, wrapped in the largest size whose lines fit the
// area's height. A text that does not fit even at MinimumShrink is cut there, at a word, with its last line
// ending in "…"; a label's tail stays whole and its caption is cut before it. At least one line prints, even
// where the area is lower than a line of the smallest size.
constexpr qreal MinimumShrink = 0.7;
const QString Ellipsis = QStringLiteral("\u2026");

// Lays the layout's text out in lines of `width` from the top.
void layOut(QTextLayout &layout, qreal width)
{
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

std::unique_ptr<QTextLayout> makeLayout(const QString &text, const QFont &font, ReportAlignment alignment, int width)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(horizontalAlignment(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layOut(*layout, width);
    return layout;
}

// How many of the layout's lines, from the first, lie within `height`.
int linesWithin(const QTextLayout &layout, int height)
{
    int lines = 0;
    for (; lines < layout.lineCount(); ++lines) {
        const QTextLine line = layout.lineAt(lines);
        if (line.y() + line.height() > height + FitTolerance)
            break;
    }
    return lines;
}

bool fitsWhole(const QTextLayout &layout, int height)
{
    return linesWithin(layout, height) == layout.lineCount();
}

bool isBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar::LineSeparator;
}

// The first layout that `attempt` makes of the text cut at one of its ends, tried from the longest: after a
// word first, then anywhere but inside a surrogate pair. The whole text is not tried.
template <typename Attempt>
std::unique_ptr<QTextLayout> longestCut(const QString &text, Attempt attempt)
{
    for (qsizetype end = text.size() - 1; end > 0; --end)
        if (isBreak(text.at(end)) && !isBreak(text.at(end - 1)))
            if (std::unique_ptr<QTextLayout> cut = attempt(end))
                return cut;
    for (qsizetype end = text.size() - 1; end >= 0; --end)
        if (end == 0 || !text.at(end - 1).isHighSurrogate())
            if (std::unique_ptr<QTextLayout> cut = attempt(end))
                return cut;
    return nullptr;
}

// The text cut after the last word that fits before "…" on the last line that fits the area; a word longer
// than that line is cut inside.
std::unique_ptr<QTextLayout> cutToFit(const QString &text, const QFont &font, ReportAlignment alignment, const QSize &area)
{
    std::unique_ptr<QTextLayout> layout = makeLayout(text, font, alignment, area.width());
    const int kept = qMax(1, linesWithin(*layout, area.height()));
    if (kept >= layout->lineCount())
        return layout;
    // The last line that fits, and the character after it: a cut never holds more than the line did.
    const QTextLine line = layout->lineAt(kept - 1);
    const QString head = text.left(line.textStart());
    const QString rest = text.mid(line.textStart(), line.textLength() + 1);
    const QFontMetricsF metrics(font);
    auto attempt = [&](qsizetype end) -> std::unique_ptr<QTextLayout> {
        const QString last = rest.left(end) + Ellipsis;
        if (last.contains(QChar::LineSeparator) || metrics.horizontalAdvance(last) > area.width() + FitTolerance)
            return nullptr;
        std::unique_ptr<QTextLayout> cut = makeLayout(head + last, font, alignment, area.width());
        if (cut->lineCount() > kept || (kept > 1 && !fitsWhole(*cut, area.height())))
            return nullptr;
        return cut;
    };
    if (std::unique_ptr<QTextLayout> cut = longestCut(rest, attempt))
        return cut;
    return layout;
}

// The text cut after the last word that fits (inside a word when none does) and "…", with the whole tail
// after it; nullptr when not even "…" and the tail fit the area.
std::unique_ptr<QTextLayout> cutBeforeTail(const QString &text, const QString &tail, const QFont &font,
                                           ReportAlignment alignment, const QSize &area)
{
    const QFontMetricsF metrics(font);
    // In an area of one line a candidate wider than the area is passed over without laying it out.
    const bool oneLine = 2 * metrics.height() > area.height() + FitTolerance;
    auto attempt = [&](qsizetype end) -> std::unique_ptr<QTextLayout> {
        const QString cut = text.left(end) + Ellipsis + tail;
        if (oneLine && metrics.horizontalAdvance(cut) > area.width() + FitTolerance)
            return nullptr;
        std::unique_ptr<QTextLayout> layout = makeLayout(cut, font, alignment, area.width());
        return fitsWhole(*layout, area.height()) ? std::move(layout) : nullptr;
    };
    return longestCut(text, attempt);
}

// The fonts and the laid-out texts of one document, each made once: a report prints the same few fonts
// thousands of times, and many of its texts again and again (a date, an amount, a company's name on every
// row), so a text is fitted and shaped once for its font, area size and alignment, and drawn from that
// layout wherever it prints. The layouts are kept in two generations, the older dropped when the newer is
// full, so that a long report of mostly different texts holds a bounded number of them.
class TextSetter
{
public:
    void draw(QPainter &painter, const QRect &area, const QString &text, const QString &tail, const ReportFont &font,
              ReportAlignment alignment)
    {
        if ((text.isEmpty() && tail.isEmpty()) || area.width() <= 0 || area.height() <= 0)
            return;
        ++m_drawn;
        LayoutKey key{text, tail, font.family, font.points, font.bold, font.italic, font.underline, alignment, area.size()};
        const QTextLayout *layout = nullptr;
        std::unique_ptr<QTextLayout> once;
        if (auto found = m_recent.find(key); found != m_recent.end()) {
            layout = found->second.get();
        } else {
            std::unique_ptr<QTextLayout> made;
            if (auto older = m_older.find(key); older != m_older.end()) {
                made = std::move(older->second);
                m_older.erase(older);
            } else {
                const QString shown = printable(text);
                const QString kept = printable(tail);
                if (shown.isEmpty() && kept.isEmpty())
                    return;
                made = fit(shown, kept, area.size(), font, alignment);
                // A text not met lately is drawn and dropped: most of a long report's texts (a number, a
                // name) print once per copy, and keeping them would only push out the ones that repeat, in
                // this copy and in the next one (the PDF written after the pages were shown).
                const size_t hash = LayoutHash()(key);
                Sighting &seen = m_seen[hash % m_seen.size()];
                if (seen.hash != hash || m_drawn - seen.at > SeenWithin)
                    once = std::move(made);
                seen = Sighting{hash, m_drawn};
            }
            if (once) {
                layout = once.get();
            } else {
                if (m_recent.size() >= Generation) {
                    m_older = std::move(m_recent);
                    m_recent.clear();
                }
                layout = m_recent.emplace(std::move(key), std::move(made)).first->second.get();
            }
        }
        painter.setPen(Qt::black);
        // At least one line: in an area lower than a line of the smallest size, the first.
        const int lines = qMax(1, linesWithin(*layout, area.height()));
        for (int i = 0; i < lines && i < layout->lineCount(); ++i)
            layout->lineAt(i).draw(&painter, area.topLeft());
    }

private:
    static constexpr size_t Generation = 4096;
    static constexpr size_t SeenSlots = 1 << 16;
    // Texts drawn between two sightings of a text that is kept: some hundred pages of a listing.
    static constexpr quint64 SeenWithin = 16 * Generation;

    const QFont &font(const ReportFont &font, int pixels = 0)
    {
        const FontKey key{font.family, font.points, font.bold, font.italic, font.underline, pixels};
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            QFont made = reportFont(font);
            if (pixels > 0)
                made.setPixelSize(pixels);
            found = m_fonts.emplace(key, made).first;
        }
        return found->second;
    }

    // The text and its tail laid out in its area by the rule above.
    std::unique_ptr<QTextLayout> fit(const QString &caption, const QString &tail, const QSize &area,
                                     const ReportFont &reportFont, ReportAlignment alignment)
    {
        const QString text = caption + tail;
        const QFont &base = font(reportFont);
        std::unique_ptr<QTextLayout> full = makeLayout(text, base, alignment, area.width());
        if (fitsWhole(*full, area.height()))
            return full;
        const int pixels = base.pixelSize();
        const int least = qMax(1, qCeil(pixels * MinimumShrink));
        // Cut in the smallest size; the tail kept whole where "…" and the tail fit at all.
        auto cut = [&](const QFont &in) {
            if (!tail.isEmpty() && !caption.isEmpty())
                if (std::unique_ptr<QTextLayout> kept = cutBeforeTail(caption, tail, in, alignment, area))
                    return kept;
            return cutToFit(text, in, alignment, area);
        };
        if (least >= pixels)
            return cut(base);

        auto sized = [&](int size) { return makeLayout(text, font(reportFont, size), alignment, area.width()); };
        // A smaller size on one line, in an area of one line: text widths and heights grow with the size, so
        // the size that fits is found from the full size's measures, and made sure of.
        const qreal lineHeight = full->lineAt(0).height();
        if (2 * lineHeight > area.height() + FitTolerance && !text.contains(QChar::LineSeparator)) {
            const qreal natural = QFontMetricsF(base).horizontalAdvance(text);
            qreal scale = qMin<qreal>(1, (area.height() + FitTolerance) / lineHeight);
            if (natural > 0)
                scale = qMin(scale, (area.width() + FitTolerance) / natural);
            for (int size = qMin(pixels - 1, int(std::floor(pixels * scale))); size >= least; --size) {
                std::unique_ptr<QTextLayout> one = sized(size);
                if (one->lineCount() == 1 && fitsWhole(*one, area.height()))
                    return one;
            }
        }
        // Then wrapped, in the largest size whose lines fit.
        std::unique_ptr<QTextLayout> wrapped = sized(least);
        if (!fitsWhole(*wrapped, area.height()))
            return cut(font(reportFont, least));
        int low = least;
        int high = pixels - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            std::unique_ptr<QTextLayout> tried = sized(middle);
            if (fitsWhole(*tried, area.height())) {
                low = middle;
                wrapped = std::move(tried);
            } else {
                high = middle - 1;
            }
        }
        return wrapped;
    }

    struct FontKey
    {
        QString family;
        qreal points;
        bool bold, italic, underline;
        int pixels;
        bool operator==(const FontKey &) const = default;
    };
    struct FontHash
    {
        size_t operator()(const FontKey &k) const
        {
            return qHashMulti(0, k.family, k.points, k.bold, k.italic, k.underline, k.pixels);
        }
    };
    struct LayoutKey
    {
        QString text;
        QString tail;
        QString family;
        qreal points;
        bool bold, italic, underline;
        ReportAlignment alignment;
        QSize area;
        bool operator==(const LayoutKey &) const = default;
    };
    struct LayoutHash
    {
        size_t operator()(const LayoutKey &k) const
        {
            return qHashMulti(0, k.text, k.tail, k.family, k.points, k.bold, k.italic, k.underline, int(k.alignment), k.area.width(),
                              k.area.height());
        }
    };
    using Layouts = std::unordered_map<LayoutKey, std::unique_ptr<QTextLayout>, LayoutHash>;

    std::unordered_map<FontKey, QFont, FontHash> m_fonts;
    Layouts m_recent;
    Layouts m_older;
    // The last sighting of a text, in the slot its hash picks: a text found there again, drawn lately, is
    // kept. A clash only keeps a text too many or lays one out once more.
    struct Sighting
    {
        size_t hash = 0;
        quint64 at = 0;  // m_drawn then
    };
    std::vector<Sighting> m_seen = std::vector<Sighting>(SeenSlots);
    quint64 m_drawn = 0;  // the texts asked for so far
};

void drawImage(QPainter &painter, const ReportElement &element)
{
    if (element.picture.isNull() || element.area.width() <= 0 || element.area.height() <= 0)
        return;
    const QImage &picture = element.picture;
    if (element.stretch) {
        painter.drawImage(QRectF(element.area), picture, QRectF(picture.rect()));
        return;
    }
    if (element.fit) {
        const QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(element.area.size()), Qt::KeepAspectRatio);
        const QPointF corner(element.area.left() + (element.area.width() - fitted.width()) / 2,
                             element.area.top() + (element.area.height() - fitted.height()) / 2);
        painter.drawImage(QRectF(corner, fitted), picture, QRectF(picture.rect()));
        return;
    }
    // Only the part inside the area goes to the page, so a cut picture holds nothing that does not show.
    const qreal width = qMin<qreal>(picture.width() * TwipsPerImagePixel, element.area.width());
    const qreal height = qMin<qreal>(picture.height() * TwipsPerImagePixel, element.area.height());
    painter.drawImage(QRectF(element.area.left(), element.area.top(), width, height), picture,
                      QRectF(0, 0, width / TwipsPerImagePixel, height / TwipsPerImagePixel));
}

QPen thinPen(Qt::PenCapStyle cap)
{
    return QPen(QBrush(Qt::black), LineWidth, Qt::SolidLine, cap, Qt::MiterJoin);
}

enum Band { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter, BandCount };

// A band placed on a page: its top from the paper's top, and the row whose values its fields print (-1: none).
struct PlacedBand
{
    int band = Detail;
    int top = 0;
    int row = -1;
};

bool isBound(const ReportElement &element)
{
    return element.kind == ReportElementKind::Field || element.kind == ReportElementKind::Sum;
}

// A sum of amounts, each addition's rounding error carried along (Neumaier), so that a long column of
// cents adds up to the cents its rows show.
class Total
{
public:
    void add(double value)
    {
        const double sum = m_sum + value;
        m_carry += std::abs(m_sum) >= std::abs(value) ? (m_sum - sum) + value : (value - sum) + m_sum;
        m_sum = sum;
    }
    double value() const { return m_sum + m_carry; }

private:
    double m_sum = 0;
    double m_carry = 0;
};

class ReportDocument : public PagedDocument
{
public:
    ReportDocument(const ReportDefinition &definition, const ReportDataSource *source);

    int pageCount() const override { return int(m_pages.size()); }
    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(m_definition.paper), m_definition.orientation, QMarginsF());
    }
    void paintPage(QPainter &painter, int page) const override;
    QString title() const override { return m_definition.caption; }
    bool paperRequired() const override { return m_definition.paperRequired; }

private:
    const ReportSection &band(int band) const;
    QString fieldText(const ReportElement &element, int row) const;
    QString captionText(const QString &caption, int page) const;
    void paintElement(QPainter &painter, const ReportElement &element, int row, int page) const;
    void paginate(int rows);

    ReportDefinition m_definition;
    QSize m_paper;                    // in twips, turned with the orientation
    qreal m_scale = 1;                // of everything inside the margins
    QDateTime m_printed;              // the moment of "%d" and "%t"
    QHash<QString, int> m_columns;    // each bound column (lower case): its place in a row of m_rows, -1 none
    int m_rowCount = 0;
    QList<QVariantList> m_rows;       // the rows' values
    QHash<QString, QVariant> m_sums;  // each summed column (lower case): its sum over the rows
    QList<QList<PlacedBand>> m_pages;
    mutable TextSetter m_texts;
};

ReportDocument::ReportDocument(const ReportDefinition &definition, const ReportDataSource *source)
    : m_definition(definition), m_printed(Clock::now())
{
    const QSizeF mm = QPageSize(definition.paper).size(QPageSize::Millimeter);
    m_paper = QSize(mmToTwips(mm.width()), mmToTwips(mm.height()));
    if (definition.orientation == QPageLayout::Landscape)
        m_paper.transpose();
    if (definition.scaleToFit) {
        const int height = definition.reportHeader.height + definition.pageHeader.height + definition.detail.height
                           + definition.reportFooter.height + definition.pageFooter.height;
        const int availableWidth = m_paper.width() - definition.margins.left - definition.margins.right;
        const int availableHeight = m_paper.height() - definition.margins.top - definition.margins.bottom;
        if (definition.width > 0 && availableWidth > 0)
            m_scale = qMin(m_scale, qreal(availableWidth) / definition.width);
        if (height > 0 && availableHeight > 0)
            m_scale = qMin(m_scale, qreal(availableHeight) / height);
    }

    // The values are kept now: the rows' source may be closed as soon as the report is shown. Rows the
    // report holds itself are shared, not copied (a later row added to them leaves this copy as it is);
    // another source's bound values are copied. They are formatted when a page is painted, so laying out a
    // long report costs no text at all.
    QStringList columns;
    QStringList summed;
    for (int b = 0; b < BandCount; ++b)
        for (const ReportElement &element : band(b).elements) {
            if (!isBound(element))
                continue;
            const QString column = lowerName(element.column);
            if (!columns.contains(column))
                columns << column;
            if (element.kind == ReportElementKind::Sum && !summed.contains(column))
                summed << column;
        }
    if (const auto *held = dynamic_cast<const ReportRows *>(source)) {
        m_rows = held->rows();
        for (const QString &column : std::as_const(columns))
            m_columns.insert(column, held->columnIndex(column));
    } else if (source) {
        QList<int> places;
        for (int i = 0; i < columns.size(); ++i) {
            m_columns.insert(columns.at(i), source->hasColumn(columns.at(i)) ? i : -1);
            places << (source->hasColumn(columns.at(i)) ? source->columnIndex(columns.at(i)) : -2);
        }
        const int rows = source->rowCount();
        m_rows.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QVariantList values;
            values.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i) {
                const int place = places.at(i);
                values << (place >= 0 ? source->valueAt(row, place) : place == -1 ? source->value(row, columns.at(i)) : QVariant());
            }
            m_rows << values;
        }
    }
    m_rowCount = int(m_rows.size());
    for (const QString &column : std::as_const(summed)) {
        const int place = m_columns.value(column, -1);
        if (place < 0) {
            m_sums.insert(column, QVariant());
            continue;
        }
        Total total;
        for (const QVariantList &row : std::as_const(m_rows)) {
            const QVariant &value = row.at(place);
            if (Values::isNull(value))
                continue;
            if (Values::isNumber(value))
                total.add(value.toDouble());
            else if (const std::optional<double> amount = BrFormat::parseAmount(value.toString()))
                total.add(*amount);
        }
        m_sums.insert(column, QVariant(total.value()));
    }
    // Without a data source the detail prints once, as a form with nothing bound.
    paginate(source ? m_rowCount : 1);
}

const ReportSection &ReportDocument::band(int band) const
{
    switch (band) {
    case ReportHeader: return m_definition.reportHeader;
    case PageHeader: return m_definition.pageHeader;
    case PageFooter: return m_definition.pageFooter;
    case ReportFooter: return m_definition.reportFooter;
    default: return m_definition.detail;
    }
}

void ReportDocument::paginate(int rows)
{
    // Band tops are measured from the top margin, in the report's own (unscaled) twips.
    const int top = 0;
    const int inside = int(std::floor((m_paper.height() - m_definition.margins.top - m_definition.margins.bottom) / m_scale));
    const int footerTop = inside - band(PageFooter).height;
    const int dataRows = m_rowCount;
    auto rowFor = [dataRows](int row) { return dataRows == 0 ? -1 : qBound(0, row, dataRows - 1); };

    int y = top;
    int bodyTop = top;      // where the bands after the page header start on the present page
    int lastRow = 0;        // the last detail row placed so far
    auto place = [&](int which, int row) {
        m_pages.last() << PlacedBand{which, y, rowFor(row)};
        y += band(which).height;
    };
    auto closePage = [&]() { m_pages.last() << PlacedBand{PageFooter, footerTop, rowFor(lastRow)}; };
    auto newPage = [&](int nextRow) {
        closePage();
        m_pages.append(QList<PlacedBand>());
        y = top;
        place(PageHeader, nextRow);
        bodyTop = y;
    };
    // A band that would run into the page footer goes to a new page, unless the page holds nothing but its
    // header already: a band taller than a whole page is printed there, cut, rather than never.
    auto fits = [&](int which) { return y + band(which).height <= footerTop || y == bodyTop; };

    m_pages.append(QList<PlacedBand>());
    place(ReportHeader, 0);
    place(PageHeader, 0);
    bodyTop = y;
    for (int row = 0; row < rows; ++row) {
        if (!fits(Detail))
            newPage(row);
        place(Detail, row);
        lastRow = row;
    }
    if (!fits(ReportFooter))
        newPage(lastRow);
    place(ReportFooter, lastRow);
    closePage();
}

QString ReportDocument::fieldText(const ReportElement &element, int row) const
{
    const QString column = lowerName(element.column);
    if (element.kind == ReportElementKind::Sum)
        return formatValue(m_sums.value(column), element.format);
    if (row < 0 || row >= m_rowCount)
        return QString();
    const int place = m_columns.value(column, -1);
    const QVariantList &values = m_rows.at(row);
    return place >= 0 && place < values.size() ? formatValue(values.at(place), element.format) : QString();
}

QString ReportDocument::captionText(const QString &caption, int page) const
{
    if (!caption.contains(QLatin1Char('%')))
        return caption;
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        const QChar next = i + 1 < caption.size() ? caption.at(i + 1) : QChar();
        QString replaced;
        if (c == u'%') {
            switch (next.unicode()) {
            case u'd': replaced = BrFormat::date(m_printed.date()); break;
            case u't': replaced = BrFormat::time(m_printed.time()); break;
            case u'p': replaced = QString::number(page + 1); break;
            case u'P': replaced = QString::number(pageCount()); break;
            default: break;
            }
        }
        if (replaced.isNull()) {
            out += c;
        } else {
            out += replaced;
            ++i;
        }
    }
    return out;
}

void ReportDocument::paintElement(QPainter &painter, const ReportElement &element, int row, int page) const
{
    const QRect &area = element.area;
    switch (element.kind) {
    case ReportElementKind::Label:
    case ReportElementKind::Field:
    case ReportElementKind::Sum: {
        const bool label = element.kind == ReportElementKind::Label;
        const QString text = label ? captionText(element.caption, page) : fieldText(element, row);
        m_texts.draw(painter, area, text, label ? element.tail : QString(), element.font.value_or(m_definition.font),
                     element.alignment);
        break;
    }
    case ReportElementKind::Box:
        if (element.fill.isValid())
            painter.fillRect(area, element.fill);
        painter.setPen(thinPen(Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        break;
    case ReportElementKind::Line:
        painter.setPen(thinPen(Qt::FlatCap));
        painter.drawLine(QPoint(area.left(), area.top()), QPoint(area.left() + area.width(), area.top()));
        break;
    case ReportElementKind::VerticalLine:
        painter.setPen(thinPen(Qt::FlatCap));
        painter.drawLine(QPoint(area.left(), area.top()), QPoint(area.left(), area.top() + area.height()));
        break;
    case ReportElementKind::Image: drawImage(painter, element); break;
    }
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pictures go into a PDF as they are, not as JPEG: a drawn chart keeps its thin coloured lines exact.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.save();
    painter.translate(m_definition.margins.left, m_definition.margins.top);
    painter.scale(m_scale, m_scale);
    for (const PlacedBand &placed : m_pages.at(page)) {
        painter.save();
        painter.translate(0, placed.top);
        for (const ReportElement &element : band(placed.band).elements)
            if (element.visible)
                paintElement(painter, element, placed.row, page);
        painter.restore();
    }
    painter.restore();
}

} // namespace

QString reportFontFamily(const QString &family)
{
    static const QHash<QString, QString> substitutes = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
    };
    return substitutes.value(family.trimmed().toLower(), family);
}

QFont reportFont(const ReportFont &font)
{
    QFont out(reportFontFamily(font.family));
    out.setPixelSize(qMax(1, qRound(font.points * 20)));
    out.setBold(font.bold);
    out.setItalic(font.italic);
    out.setUnderline(font.underline);
    // Unhinted, the text measures the same on the screen, the printer and the PDF.
    out.setHintingPreference(QFont::PreferNoHinting);
    return out;
}

bool ReportElement::loadPicture(const QString &path)
{
    QImage loaded;
    if (path.isEmpty() || !loaded.load(path)) {
        picture = QImage();
        return false;
    }
    picture = loaded;
    return true;
}

ReportElement ReportElement::label(const QString &name, const QRect &area, const QString &caption,
                                   std::optional<ReportFont> font, ReportAlignment alignment)
{
    ReportElement element;
    element.name = name;
    element.kind = ReportElementKind::Label;
    element.area = area;
    element.font = std::move(font);
    element.alignment = alignment;
    element.caption = caption;
    return element;
}

ReportElement ReportElement::field(const QString &name, const QRect &area, const QString &column,
                                   std::optional<ReportFont> font, ReportAlignment alignment)
{
    ReportElement element = label(name, area, QString(), std::move(font), alignment);
    element.kind = ReportElementKind::Field;
    element.column = column;
    return element;
}

ReportElement ReportElement::sum(const QString &name, const QRect &area, const QString &column,
                                 std::optional<ReportFont> font, ReportAlignment alignment)
{
    ReportElement element = field(name, area, column, std::move(font), alignment);
    element.kind = ReportElementKind::Sum;
    return element;
}

ReportElement ReportElement::box(const QString &name, const QRect &area)
{
    ReportElement element;
    element.name = name;
    element.kind = ReportElementKind::Box;
    element.area = area;
    return element;
}

ReportElement ReportElement::line(const QString &name, int left, int top, int width)
{
    ReportElement element = box(name, QRect(left, top, width, 0));
    element.kind = ReportElementKind::Line;
    return element;
}

ReportElement ReportElement::verticalLine(const QString &name, int left, int top, int height)
{
    ReportElement element = box(name, QRect(left, top, 0, height));
    element.kind = ReportElementKind::VerticalLine;
    return element;
}

ReportElement ReportElement::image(const QString &name, const QRect &area)
{
    ReportElement element = box(name, area);
    element.kind = ReportElementKind::Image;
    return element;
}

ReportElement ReportElement::hidden() const
{
    ReportElement element = *this;
    element.visible = false;
    return element;
}

ReportElement ReportElement::stretched() const
{
    ReportElement element = *this;
    element.stretch = true;
    return element;
}

ReportElement ReportElement::fitted() const
{
    ReportElement element = *this;
    element.fit = true;
    return element;
}

ReportElement ReportElement::filled(const QColor &colour) const
{
    ReportElement element = *this;
    element.fill = colour;
    return element;
}

ReportElement ReportElement::formatted(const QString &format) const
{
    ReportElement element = *this;
    element.format = format;
    return element;
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (Values::isNull(value))
        return QString();
    if (format.isEmpty())
        return Values::text(value);
    // A format with digit places is a number's; any other is a date's.
    const bool numeric = format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
    switch (value.metaType().id()) {
    case QMetaType::QDate: return BrFormat::formatDate(QDateTime(value.toDate(), QTime(0, 0)), format);
    case QMetaType::QDateTime: return BrFormat::formatDate(value.toDateTime(), format);
    case QMetaType::QTime: return BrFormat::formatDate(QDateTime(QDate(1899, 12, 30), value.toTime()), format);
    default: break;
    }
    if (Values::isNumber(value))
        return numeric ? BrFormat::formatNumber(value.toDouble(), format) : Values::text(value);
    const QString text = Values::text(value);
    if (numeric) {
        if (const std::optional<double> amount = BrFormat::parseAmount(text))
            return BrFormat::formatNumber(*amount, format);
    } else if (const std::optional<QDate> date = BrFormat::parseDate(text)) {
        return BrFormat::formatDate(QDateTime(*date, QTime(0, 0)), format);
    }
    return text;
}

QRect mmRect(qreal left, qreal top, qreal width, qreal height)
{
    const int x = mmToTwips(left);
    const int y = mmToTwips(top);
    return QRect(x, y, mmToTwips(left + width) - x, mmToTwips(top + height) - y);
}

ReportMargins ReportMargins::fromMm(qreal left, qreal top, qreal right, qreal bottom)
{
    return ReportMargins{mmToTwips(left), mmToTwips(top), mmToTwips(right), mmToTwips(bottom)};
}

ReportElement *ReportSection::element(const QString &name)
{
    for (ReportElement &element : elements)
        if (element.name.compare(name, Qt::CaseInsensitive) == 0)
            return &element;
    return nullptr;
}

const ReportElement *ReportSection::element(const QString &name) const
{
    return const_cast<ReportSection *>(this)->element(name);
}

ReportRows::ReportRows(const QStringList &columns) : m_columns(columns) {}

void ReportRows::addRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row << QVariant();
    m_rows << row;
}

int ReportDataSource::columnIndex(const QString &) const
{
    return -1;
}

QVariant ReportDataSource::valueAt(int, int) const
{
    return QVariant();
}

int ReportRows::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ReportRows::hasColumn(const QString &column) const
{
    return columnIndex(column) >= 0;
}

QVariant ReportRows::value(int row, const QString &column) const
{
    return valueAt(row, columnIndex(column));
}

QVariant ReportRows::valueAt(int row, int index) const
{
    if (row < 0 || row >= m_rows.size() || index < 0 || index >= m_columns.size())
        return QVariant();
    return m_rows.at(row).at(index);
}

Report::Report(ReportDefinition definition) : m_definition(std::move(definition)) {}

void Report::setDataSource(std::shared_ptr<const ReportDataSource> source)
{
    m_source = std::move(source);
}

ReportSection *Report::section(const QString &name)
{
    for (ReportSection *section : {&m_definition.reportHeader, &m_definition.pageHeader, &m_definition.detail,
                                   &m_definition.pageFooter, &m_definition.reportFooter})
        if (!section->name.isEmpty() && section->name.compare(name, Qt::CaseInsensitive) == 0)
            return section;
    return nullptr;
}

ReportElement *Report::element(const QString &sectionName, const QString &elementName)
{
    ReportSection *found = section(sectionName);
    return found ? found->element(elementName) : nullptr;
}

bool Report::setLabelText(const QStringList &sections, const QString &label, const QString &text)
{
    for (const QString &name : sections) {
        ReportElement *found = element(name, label);
        if (found && found->kind == ReportElementKind::Label) {
            found->caption = text;
            return true;
        }
    }
    return false;
}

bool Report::setPicture(const QString &sectionName, const QString &elementName, const QString &path)
{
    ReportElement *image = element(sectionName, elementName);
    if (!image)
        return false;
    if (path.isEmpty()) {
        image->picture = QImage();
        return true;
    }
    return image->loadPicture(path);
}

QStringList Report::missingColumns() const
{
    QStringList missing;
    if (!m_source)
        return missing;
    for (const ReportSection *section : {&m_definition.reportHeader, &m_definition.pageHeader, &m_definition.detail,
                                         &m_definition.pageFooter, &m_definition.reportFooter})
        for (const ReportElement &element : section->elements)
            if (isBound(element) && !m_source->hasColumn(element.column)
                && !missing.contains(element.column, Qt::CaseInsensitive))
                missing << element.column;
    return missing;
}

std::shared_ptr<const PagedDocument> Report::document() const
{
    return std::make_shared<ReportDocument>(m_definition, m_source.get());
}

} // namespace talvora
