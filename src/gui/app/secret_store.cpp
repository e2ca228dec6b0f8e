// SecretStore: a secret in the desktop's secret store or an owner-only file.
#include "gui/app/secret_store.h"

#include <QFile>
#include <QFileInfo>

#include <qt6keychain/keychain.h>

#include "io/secret_file.h"

namespace veltrano {

namespace {

// Every entry is the user's own, under the program's name.
constexpr const char* kService = "veltrano";

} // namespace

SecretStore::SecretStore(SecretPlace place, QObject* parent)
    : QObject(parent), Place(std::move(place)) {}

// Does nothing here; a subclass that overrides it learns every value Keep sets, including nullopt.
void SecretStore::StoredValueChanged(const std::optional<std::string>&) {}

void SecretStore::Keep(std::optional<std::string> value) {
    // Keep is the only place FromStore changes, and it passes each change on to
    // StoredValueChanged.
    FromStore = std::move(value);
    StoredValueChanged(FromStore);
}

std::optional<std::string> SecretStore::Secret(bool* warned) const {
    // A variable that is set but empty, or holds only whitespace, counts as unset, and the lookup
    // falls through to the store.
    if (!Place.EnvVariable.isEmpty()) {
        const QByteArray fromEnvironment = qgetenv(Place.EnvVariable.constData()).trimmed();
        if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
    }
    // The file is read only when the store has given nothing; `warned` goes on to ReadSecretFile.
    if (FromStore) return FromStore;
    return ReadSecretFile(Place.File, warned);
}

void SecretStore::Load() {
    if (!UseSecretStore) {
        emit Loaded();
        return;
    }
    // The job is parented to this store and deletes itself after `finished`; with this store as
    // the connection's context, the lambda is not called once the store is destroyed.
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(Place.Entry);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const QByteArray secret = read->textData().toUtf8().trimmed();
        // A failed read or a blank entry leaves FromStore as it was; Loaded is emitted either way.
        if (read->error() == QKeychain::NoError && !secret.isEmpty()) Keep(secret.toStdString());
        emit Loaded();
    });
    job->start();
}

void SecretStore::Save(const std::string& secret, Done done) {
    if (!UseSecretStore) {
        SaveToFile(secret, "", done);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(Place.Entry);
    job->setTextData(QString::fromStdString(secret));
    // `secret` and `done` are captured by value because Save returns before the job finishes.
    connect(job, &QKeychain::Job::finished, this, [this, secret, done](QKeychain::Job* finished) {
        if (finished->error() != QKeychain::NoError) {
            // The store's error text goes to SaveToFile so the message can say why the file was
            // used.
            SaveToFile(secret, finished->errorString(), done);
            return;
        }
        Keep(secret);
        // The old copy in the file would outlive a later removal from the store.
        QFile::remove(Place.File);
        done(true, Place.Label + " saved in the desktop's secret store.");
    });
    job->start();
}

void SecretStore::SaveToFile(const std::string& secret, const QString& why, const Done& done) {
    QString error;
    if (!WriteSecretFile(Place.File, secret, &error)) {
        done(false, Place.Label + " not saved: " + error);
        return;
    }
    // A value the store gave earlier would otherwise hide the new one.
    Keep(std::nullopt);
    // For example, a `why` of "no backend" gives "No secret store (no backend). Map key saved in
    // …"; an empty `why` gives no prefix.
    const QString prefix = why.isEmpty() ? QString() : "No secret store (" + why + "). ";
    done(true, prefix + Place.Label + " saved in " + Place.File + ", readable by you only.");
}

void SecretStore::Remove(Done done) {
    Keep(std::nullopt);
    // A file that does not exist counts as removed; fileGone is false only when a file exists and
    // cannot be removed.
    const bool fileGone = !QFileInfo::exists(Place.File) || QFile::remove(Place.File);
    const QString result =
        fileGone ? Place.Label + " removed." : Place.Label + " not removed from " + Place.File;
    if (!UseSecretStore) {
        done(fileGone, result);
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(Place.Entry);
    connect(job, &QKeychain::Job::finished, this,
            [fileGone, result, done](QKeychain::Job*) { done(fileGone, result); });
    job->start();
}

} // namespace veltrano
