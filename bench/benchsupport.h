// What the benchmarks share: the clock and the median of the runs, a throwaway program folder with its SQLite
// database, reading rows as a window would, the bulk-insert plumbing and the printed lines. Header only, so
// that it is no executable of its own (every bench_*.cpp is one).
#pragma once

#include "common/session.h"
#include "platform/connectionstring.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/pageddocument.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextItem>
#include <QTransform>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>
#include <climits>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace talvora::bench {

// The command line's `index`th argument as a number, or `fallback` when it is missing.
inline int intArgument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds taken by `f`.
inline double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Lets posted events and deferred deletes run, so that what was timed has also been laid out and drawn.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A bulk insert that fails leaves the figures meaningless: stop there.
inline void exec(QSqlQuery &q, const char *failure = "insert failed")
{
    if (!q.exec())
        qFatal("%s", failure);
}

// Reads every value of the first `columns` columns of every row, as a window would have to; the row count.
inline int readRows(QSqlQuery &q, int columns)
{
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            Database::readValue(q, c);
        ++n;
    }
    return n;
}

inline int readAll(const QString &sql, const QVariantList &params, int columns)
{
    QSqlQuery q = Database::run(sql, params);
    return readRows(q, columns);
}

// The floor of every list: the database's own read of the same SELECT, outside the program and Qt. On
// SQLite the sqlite3 library on a connection of its own to the same file; on PostgreSQL libpq, the whole
// result taken as psql takes it. Every value of every row is touched as the library gives it (the text of
// a text, the number of a number), and nothing more. Gives the number of rows.
class DatabaseFloor
{
public:
    DatabaseFloor() = default;
    ~DatabaseFloor()
    {
        if (m_sqlite)
            sqlite3_close_v2(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
    }
    DatabaseFloor(const DatabaseFloor &) = delete;
    DatabaseFloor &operator=(const DatabaseFloor &) = delete;

    int read(const QString &sql, const QVariantList &params)
    {
        return Database::engine() == Engine::SQLite ? readSqlite(sql, params) : readPostgres(sql, params);
    }
    const char *name() const { return Database::engine() == Engine::SQLite ? "sqlite3 library" : "libpq"; }

private:
    int readSqlite(const QString &sql, const QVariantList &params)
    {
        if (!m_sqlite) {
            const ConnectionSpec conexao = ConnectionSpec::parse(Database::connectionString());
            if (sqlite3_open_v2(conexao.dataSource.toUtf8().constData(), &m_sqlite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                qFatal("the floor cannot open the database");
        }
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            qFatal("the floor cannot prepare: %s", sqlite3_errmsg(m_sqlite));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant v = Database::bindable(params.at(i), Engine::SQLite);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        const int columns = sqlite3_column_count(stmt);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: m_touched += quint64(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: m_touched += quint64(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: break;
                default: {
                    const unsigned char *t = sqlite3_column_text(stmt, c);
                    m_touched += quint64(sqlite3_column_bytes(stmt, c)) + (t ? t[0] : 0);
                }
                }
            }
            ++rows;
        }
        if (rc != SQLITE_DONE)
            qFatal("the floor's read failed: %s", sqlite3_errmsg(m_sqlite));
        sqlite3_finalize(stmt);
        return rows;
    }

    int readPostgres(const QString &sql, const QVariantList &params)
    {
        if (!m_pg) {
            const ConnectionSpec conexao = ConnectionSpec::parse(Database::connectionString());
            // Given as keywords and values, so that no value needs quoting.
            const QByteArray host = conexao.host.toUtf8(), banco = conexao.database.toUtf8(), usuario = conexao.user.toUtf8(),
                             porta = conexao.port > 0 ? QByteArray::number(conexao.port) : QByteArray(),
                             senha = conexao.password.toUtf8();
            const char *chaves[] = {"host", "dbname", "user", "port", "password", nullptr};
            const char *valores[] = {host.constData(), banco.constData(), usuario.constData(),
                                     porta.isEmpty() ? nullptr : porta.constData(),
                                     senha.isEmpty() ? nullptr : senha.constData(), nullptr};
            m_pg = PQconnectdbParams(chaves, valores, 0);
            if (PQstatus(m_pg) != CONNECTION_OK)
                qFatal("the floor cannot connect: %s", PQerrorMessage(m_pg));
        }
        // The program's "?" marks as the server's numbered ones.
        QByteArray text;
        int mark = 0;
        for (const QChar ch : sql) {
            if (ch == QLatin1Char('?'))
                text += "$" + QByteArray::number(++mark);
            else
                text += QString(ch).toUtf8();
        }
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        for (const QVariant &p : params) {
            const QVariant v = Database::bindable(p, Engine::PostgreSQL);
            values.push_back(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                             : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                              : v.toString().toUtf8());
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            pointers.push_back(Database::bindable(params.at(qsizetype(i)), Engine::PostgreSQL).isNull() ? nullptr
                                                                                                        : values[i].constData());
        PGresult *result = PQexecParams(m_pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                        nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            qFatal("the floor's read failed: %s", PQerrorMessage(m_pg));
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(result, r, c))
                    m_touched += quint64(PQgetlength(result, r, c)) + quint64(PQgetvalue(result, r, c)[0]);
        PQclear(result);
        return rows;
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    quint64 m_touched = 0;  // what the values add up to, so that no read is left out as unused
};

// Qt's own driver reading the same rows, every value taken once: what the program's read path is held to.
inline int qtDriverRead(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        qFatal("Qt's driver cannot prepare the query");
    for (const QVariant &p : params)
        q.addBindValue(Database::bindable(p, Database::engine()));
    if (!q.exec())
        qFatal("Qt's driver cannot run the query");
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++rows;
    }
    return rows;
}

// The program's shared read path over the same rows: Database::run, then every value through Database::Rows.
inline int programRead(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = Database::run(sql, params);
    const int columns = q.record().count();
    Database::Rows read(q);
    int rows = 0;
    while (read.next()) {
        for (int c = 0; c < columns; ++c)
            read.value(c);
        ++rows;
    }
    return rows;
}

// A program folder in a temporary directory with its database: the SQLite file `bench.db` there, or, when
// TALVORA_BENCH_PG names a PostgreSQL server's database, a new database made on that server for the run and
// dropped after it. Removed when it goes out of scope; the windows are registered by the caller, each bench
// needing its own set.
class TemporaryProgram
{
public:
    TemporaryProgram()
    {
        ProgramFolder::set(m_folder.path());
        const QString server = qEnvironmentVariable("TALVORA_BENCH_PG");
        if (server.isEmpty()) {
            Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                          + m_folder.filePath(QStringLiteral("bench.db")));
            return;
        }
        m_server = server;
        m_database = QStringLiteral("talvora_bench_%1").arg(QCoreApplication::applicationPid());
        Database::setConnectionString(server);
        Database::run(QStringLiteral("CREATE DATABASE ") + m_database);
        Database::setConnectionString(withDatabase(server, m_database));
    }
    ~TemporaryProgram()
    {
        if (m_server.isEmpty())
            return;
        Database::setConnectionString(m_server);
        try {
            Database::run(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
        } catch (...) {
            std::fprintf(stderr, "the bench's database %s was left on the server\n", qPrintable(m_database));
        }
        Database::close();
    }
    TemporaryProgram(const TemporaryProgram &) = delete;
    TemporaryProgram &operator=(const TemporaryProgram &) = delete;

    static QString withDatabase(const QString &connectionString, const QString &database)
    {
        QStringList parts;
        for (const QString &part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!part.trimmed().startsWith(QStringLiteral("Database="), Qt::CaseInsensitive))
                parts << part;
        parts << QStringLiteral("Database=") + database;
        return parts.join(QLatin1Char(';'));
    }

    static void startSession() { Session::instance().start(1, QStringLiteral("BENCH"), false, 1, QStringLiteral("Clínica")); }

    // The main window showing the session, settled.
    static MDIPrincipal *showMainWindow()
    {
        auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
        main->showSession();
        settle();
        return main;
    }

    static void close()
    {
        WindowRegistry::discardMainWindow();
        Database::close();
    }

private:
    QTemporaryDir m_folder;
    QString m_server;    // the server's connection string named by TALVORA_BENCH_PG
    QString m_database;  // the run's own database there
};

// `count` client companies, codes 1 to `count`; inside the caller's transaction.
inline void insertCompanies(int count)
{
    QSqlQuery company(Database::connection());
    company.prepare(QStringLiteral("INSERT INTO Cadastro (Codigo, Nome_Fantasia, Razao_Social, Endereco, CGC_CPF, Categoria, "
                                   "Ativo) VALUES (?, ?, ?, ?, ?, 'FOR', 1)"));
    for (int c = 1; c <= count; ++c) {
        company.addBindValue(c);
        company.addBindValue(QStringLiteral("EMPRESA %1").arg(c));
        company.addBindValue(QStringLiteral("EMPRESA %1 LTDA").arg(c));
        company.addBindValue(QStringLiteral("RUA %1").arg(c));
        company.addBindValue(QStringLiteral("%1.222.333/0001-44").arg(c % 100, 2, 10, QLatin1Char('0')));
        exec(company);
    }
}

// The company of the `i`th employee: the first `bigEmployees` work for `big`, the others are spread over the
// remaining companies of 1 to `companies`.
inline int employerOf(int i, int companies, int big, int bigEmployees)
{
    if (i < bigEmployees)
        return big;
    int empresa = 1 + (i % (companies - 1));
    if (empresa >= big)
        ++empresa;
    return empresa;
}

// One line of figures: `label` (padded by the caller to align the column), the median in ms and, after a bare
// query, its ratio to it.
inline void printTime(const char *label, double ms)
{
    std::printf("%s%9.1f\n", label, ms);
}

inline void printRatio(const char *label, double ms, double bare)
{
    std::printf("%s%9.1f  ratio %.2f\n", label, ms, ms / bare);
}

// The median time of `times` and the median of each run's ratio to the bare query of the same run: a
// machine whose speed changes between runs then moves both sides of a ratio together.
inline void printPairedRatio(const char *label, const std::vector<double> &times, const std::vector<double> &bare)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < times.size() && i < bare.size(); ++i)
        ratios.push_back(times[i] / bare[i]);
    std::printf("%s%9.1f  ratio %.2f\n", label, median(times), median(ratios));
}

// The texts a document paints, each with its font and its place: what a bare QPdfWriter writes for the same
// pages, the floor of writing a report as PDF.
struct DocumentTexts
{
    struct Text
    {
        QString text;
        int font = 0;       // in `fonts`
        QPointF at;         // the baseline's start, in twips from the paper's top left
        bool placed = true; // false: `at` is in the coordinates of `transform` (a scaled report)
        QTransform transform;
    };
    QPageLayout layout;
    QList<QFont> fonts;
    QList<QList<Text>> pages;
};

namespace detail {

// A paint device that draws nothing and notes every text item painted on it.
class TextCapture : public QPaintDevice, private QPaintEngine
{
public:
    explicit TextCapture(DocumentTexts &texts) : QPaintEngine(QPaintEngine::AllFeatures), m_texts(texts) {}
    ~TextCapture() override = default;

    QPaintEngine *paintEngine() const override { return const_cast<TextCapture *>(this); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 1 << 20;
        case PdmWidthMM:
        case PdmHeightMM: return 1 << 16;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 1440;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // The shapes are dropped here: the base class would draw them by calling itself.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        qsizetype index = m_texts.fonts.indexOf(font);
        if (index < 0) {
            index = m_texts.fonts.size();
            m_texts.fonts << font;
        }
        const QTransform transform = state->transform();
        DocumentTexts::Text text{item.text(), int(index), p, true, QTransform()};
        if (transform.type() <= QTransform::TxTranslate)
            text.at = transform.map(p);
        else
            text.placed = false, text.transform = transform;
        m_texts.pages.last() << text;
    }

    DocumentTexts &m_texts;
};

} // namespace detail

inline DocumentTexts captureTexts(const PagedDocument &document)
{
    DocumentTexts texts;
    texts.layout = document.pageLayout();
    detail::TextCapture device(texts);
    QPainter painter(&device);
    for (int page = 0; page < document.pageCount(); ++page) {
        texts.pages.append(QList<DocumentTexts::Text>());
        painter.save();
        document.paintPage(painter, page);
        painter.restore();
    }
    return texts;
}

// The floor: the texts written by a plain QPdfWriter at the resolution the layer prints PDF files at.
inline void writeTexts(const DocumentTexts &texts, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(texts.layout);
    writer.setResolution(QPrinter(QPrinter::HighResolution).resolution());
    QPainter painter(&writer);
    const QTransform toDevice = QTransform::fromScale(writer.resolution() / 1440.0, writer.resolution() / 1440.0);
    painter.setPen(Qt::black);
    for (qsizetype page = 0; page < texts.pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        int font = -1;
        for (const DocumentTexts::Text &text : texts.pages.at(page)) {
            if (text.font != font)
                painter.setFont(texts.fonts.at(font = text.font));
            painter.setTransform(text.placed ? toDevice : text.transform * toDevice);
            painter.drawText(text.at, text.text);
        }
    }
}

// The document written as PDF, as the viewer saves it, against the floor of its own texts; `label` names it.
inline void comparePdfToFloor(const PagedDocument &document, int runs, const char *label)
{
    QTemporaryDir folder;
    const QString layer = folder.filePath(QStringLiteral("layer.pdf"));
    const QString floor = folder.filePath(QStringLiteral("floor.pdf"));
    const DocumentTexts texts = captureTexts(document);
    qsizetype count = 0;
    for (const QList<DocumentTexts::Text> &page : texts.pages)
        count += page.size();
    std::vector<double> layerTimes, floorTimes;
    for (int run = 0; run < runs; ++run) {
        layerTimes.push_back(timeIt([&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(layer);
            if (!printDocument(printer, document))
                qFatal("the PDF was not written");
        }));
        floorTimes.push_back(timeIt([&] { writeTexts(texts, floor); }));
    }
    const double f = median(floorTimes);
    std::printf("%s as PDF: %lld pages, %lld texts in %lld fonts\n", label, qlonglong(texts.pages.size()), qlonglong(count),
                qlonglong(texts.fonts.size()));
    printTime("floor: QPdfWriter, the same texts:  ", f);
    printRatio("written as PDF by the report layer: ", median(layerTimes), f);
}

} // namespace talvora::bench
