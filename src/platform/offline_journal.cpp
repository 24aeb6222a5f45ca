/*
 * Keeps sales in a local SQLite table until they are settled. append gives a sale the next number
 * and stores it as 'pendiente'; pending and pending_count see only rows in that state, and
 * mark_synced or mark_refused moves a row out of it without deleting it. Each of these methods
 * takes the mutex first and then asks connection() for the calling thread's own connection, which
 * relies on that lock when it adds to opened_. A failed statement surfaces as std::runtime_error.
 */
#include "platform/offline_journal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <stdexcept>

namespace pos {
namespace {

QString qtext(const std::string& s) { return QString::fromStdString(s); }

[[noreturn]] void fail(const QSqlQuery& q, const char* what) {
    throw std::runtime_error(std::string("diario local: ") + what + ": " +
                             q.lastError().text().toStdString());
}

// Binds params by position, so they must follow the order of the question marks. The returned
// query is already executed but stands before its first row: callers need next() before value().
QSqlQuery run(QSqlDatabase db, const QString& text, const QVariantList& params, const char* what) {
    QSqlQuery q(db);
    if (!q.prepare(text)) fail(q, what);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) fail(q, what);
    return q;
}

// orden is SQLite's row id and is given by append. The UNIQUE venta_uuid makes a second append of
// the same sale throw instead of storing it twice.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS venta_offline ("
    " orden INTEGER PRIMARY KEY,"
    " venta_uuid TEXT NOT NULL UNIQUE,"
    " codigo_provisional TEXT NOT NULL,"
    " creada TEXT NOT NULL,"
    " registro TEXT NOT NULL,"
    " sobreventa INTEGER NOT NULL DEFAULT 0,"
    " estado TEXT NOT NULL DEFAULT 'pendiente',"
    " codigo TEXT,"
    " motivo TEXT)";

}  // namespace

OfflineJournal::OfflineJournal(std::filesystem::path file, std::string terminal)
    : file_(std::move(file)),
      terminal_(std::move(terminal)),
      name_("offline_journal_" + std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
    std::lock_guard lock(mutex_);
    QSqlDatabase db = connection();
    run(db, SCHEMA, {}, "crear la tabla");
}

OfflineJournal::~OfflineJournal() {
    // Removing closes each one; asking for it from here would be another
    // thread's use of a worker's connection.
    for (const std::string& name : opened_) QSqlDatabase::removeDatabase(qtext(name));
}

// A connection may only be used by the thread that opened it.
QSqlDatabase OfflineJournal::connection() {
    // The name joins the journal's own prefix and the current thread's address, so a later call on
    // the same thread finds its connection again.
    const std::string name =
        name_ + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(QThread::currentThread()));
    if (QSqlDatabase::contains(qtext(name))) return QSqlDatabase::database(qtext(name));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", qtext(name));
    db.setDatabaseName(qtext(file_.string()));
    if (!db.open())
        throw std::runtime_error("diario local: no se abre " + file_.string() + ": " +
                                 db.lastError().text().toStdString());
    opened_.push_back(name);
    // WAL with a full sync: the COMMIT returns once the sale is on the disk.
    run(db, "PRAGMA journal_mode=WAL", {}, "journal_mode");
    run(db, "PRAGMA synchronous=FULL", {}, "synchronous");
    run(db, "PRAGMA busy_timeout=5000", {}, "busy_timeout");
    return db;
}

JournalEntry OfflineJournal::append(const SaleRecord& venta, const std::string& creada,
                                    bool sobreventa) {
    std::lock_guard lock(mutex_);
    QSqlDatabase db = connection();
    // IMMEDIATE: the next number is read and taken under one write lock.
    run(db, "BEGIN IMMEDIATE", {}, "begin");
    try {
        // An empty table gives COALESCE 0, plus 1, so orden 1; with a highest orden of 7 the next
        // is 8 and, for terminal T1, the code reads OFF-T1-8. Settled rows still count because
        // they stay in the table, so their numbers are not given again.
        QSqlQuery next = run(db, "SELECT COALESCE(MAX(orden), 0) + 1 FROM venta_offline", {},
                             "siguiente número");
        next.next();
        JournalEntry entry;
        entry.orden = next.value(0).toLongLong();
        entry.venta_uuid = venta.venta_uuid;
        entry.codigo_provisional = "OFF-" + terminal_ + "-" + std::to_string(entry.orden);
        entry.creada = creada;
        entry.venta = venta;
        entry.sobreventa = sobreventa;
        run(db,
            "INSERT INTO venta_offline (orden, venta_uuid, codigo_provisional, creada, registro, "
            "sobreventa) VALUES (?, ?, ?, ?, ?, ?)",
            {QVariant::fromValue<qlonglong>(entry.orden), qtext(entry.venta_uuid),
             qtext(entry.codigo_provisional), qtext(creada), qtext(journal_text_of(venta)),
             sobreventa ? 1 : 0},
            "guardar la venta");
        run(db, "COMMIT", {}, "commit");
        return entry;
    } catch (...) {
        // Run directly and not through run(), since a failing ROLLBACK would throw there and hide
        // the error that led here.
        QSqlQuery rollback(db);
        rollback.exec("ROLLBACK");
        throw;
    }
}

std::vector<JournalEntry> OfflineJournal::pending() {
    std::lock_guard lock(mutex_);
    QSqlQuery q = run(connection(),
                      "SELECT orden, venta_uuid, codigo_provisional, creada, registro, sobreventa "
                      "FROM venta_offline WHERE estado = ? ORDER BY orden",
                      {QString("pendiente")}, "leer las pendientes");
    std::vector<JournalEntry> entries;
    while (q.next()) {
        auto venta = sale_record_from_journal(q.value(4).toString().toStdString());
        // One unreadable record fails the whole call, so the caller gets no list with a sale
        // silently left out.
        if (!venta) throw std::runtime_error("diario local: venta ilegible en el diario");
        entries.push_back(JournalEntry{q.value(0).toLongLong(), q.value(1).toString().toStdString(),
                                       q.value(2).toString().toStdString(),
                                       q.value(3).toString().toStdString(), std::move(*venta),
                                       q.value(5).toInt() != 0});
    }
    return entries;
}

int OfflineJournal::pending_count() {
    std::lock_guard lock(mutex_);
    QSqlQuery q = run(connection(), "SELECT COUNT(*) FROM venta_offline WHERE estado = ?",
                      {QString("pendiente")}, "contar las pendientes");
    q.next();
    return q.value(0).toInt();
}

void OfflineJournal::mark_synced(std::int64_t orden, const std::string& codigo) {
    std::lock_guard lock(mutex_);
    // An orden that matches no row changes nothing and raises no error.
    run(connection(), "UPDATE venta_offline SET estado = ?, codigo = ? WHERE orden = ?",
        {QString("sincronizada"), qtext(codigo), QVariant::fromValue<qlonglong>(orden)},
        "marcar sincronizada");
}

void OfflineJournal::mark_refused(std::int64_t orden, const std::string& motivo) {
    std::lock_guard lock(mutex_);
    // The reason is kept beside the sale; the row leaves pending() just as a synced one does.
    run(connection(), "UPDATE venta_offline SET estado = ?, motivo = ? WHERE orden = ?",
        {QString("rechazada"), qtext(motivo), QVariant::fromValue<qlonglong>(orden)},
        "marcar rechazada");
}

}  // namespace pos
