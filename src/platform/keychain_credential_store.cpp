/*
 * Reads, writes and deletes named secrets through QtKeychain, turning its signal-driven jobs into
 * plain blocking calls. Each public method builds a job on its own stack, sets the entry as its
 * key and hands it to run_job, which returns once the job has finished. False from run_job means
 * the job was not started; a job that ran and failed shows that in its error code, which the
 * caller checks next.
 */
#include "platform/keychain_credential_store.h"

#include <qt6keychain/keychain.h>
#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

namespace pos {
namespace {

// Starts the job and waits for its finished signal.
bool run_job(QKeychain::Job& job) {
    if (QCoreApplication::instance() == nullptr) {
        spdlog::error("Almacén de credenciales sin QCoreApplication: clave '{}'",
                      job.key().toStdString());
        return false;
    }
    // The job lives on the caller's stack, so the library must not delete it when it finishes; the
    // caller still reads its error and data afterwards.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // A back end may finish inside start(); the loop is only needed otherwise.
    if (!finished) loop.exec();
    return true;
}

void log_failure(const char* what, const QKeychain::Job& job) {
    // Only the entry name and the store's message; never the secret.
    spdlog::error("Almacén de credenciales: {} '{}' falló: {}", what, job.key().toStdString(),
                  job.errorString().toStdString());
}

}  // namespace

std::optional<std::string> KeychainCredentialStore::read(const std::string& entry) {
    QKeychain::ReadPasswordJob job(QString::fromUtf8(SERVICE_NAME));
    job.setKey(QString::fromStdString(entry));
    if (!run_job(job)) return std::nullopt;
    // An entry that was never stored is an ordinary answer and is not logged.
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        log_failure("leer", job);
        return std::nullopt;
    }
    return job.textData().toStdString();
}

bool KeychainCredentialStore::write(const std::string& entry, const std::string& secret) {
    QKeychain::WritePasswordJob job(QString::fromUtf8(SERVICE_NAME));
    job.setKey(QString::fromStdString(entry));
    job.setTextData(QString::fromStdString(secret));
    if (!run_job(job)) return false;
    if (job.error() != QKeychain::NoError) {
        log_failure("guardar", job);
        return false;
    }
    return true;
}

bool KeychainCredentialStore::remove(const std::string& entry) {
    QKeychain::DeletePasswordJob job(QString::fromUtf8(SERVICE_NAME));
    job.setKey(QString::fromStdString(entry));
    if (!run_job(job)) return false;
    // Removing an entry that does not exist counts as done, so a caller may remove twice.
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) return true;
    log_failure("borrar", job);
    return false;
}

}  // namespace pos
