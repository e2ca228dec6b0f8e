// MapKeyStore: the map service key in the desktop's secret store or the owner-only key file.
#include "gui/map/map_key_store.h"

#include <QFile>
#include <QFileInfo>

#include <qt6keychain/keychain.h>

#include "gui/plot/static_map.h"
#include "io/secret_file.h"

namespace veltrano {

namespace {

// The secret store's entry: one per user, under the program's name.
constexpr const char* kService = "veltrano";
constexpr const char* kEntry = "map-api-key";

} // namespace

bool WriteMapApiKeyFile(const QString& keyFile, const std::string& key, QString* error) {
    return WriteSecretFile(keyFile, key, error);
}

MapKeyStore::MapKeyStore(QString keyFile, QObject* parent)
    : QObject(parent), KeyFile(std::move(keyFile)) {}

void MapKeyStore::Load() {
    if (!UseSecretStore) {
        emit KeyLoaded();
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(kEntry);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const QByteArray key = read->textData().toUtf8().trimmed();
        if (read->error() == QKeychain::NoError && !key.isEmpty())
            SetSecretStoreMapKey(key.toStdString());
        emit KeyLoaded();
    });
    job->start();
}

void MapKeyStore::Save(const std::string& key, std::function<void(bool, QString)> done) {
    if (!UseSecretStore) {
        SaveToFile(key, "", done);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(kEntry);
    job->setTextData(QString::fromStdString(key));
    connect(job, &QKeychain::Job::finished, this, [this, key, done](QKeychain::Job* finished) {
        if (finished->error() != QKeychain::NoError) {
            SaveToFile(key, finished->errorString(), done);
            return;
        }
        SetSecretStoreMapKey(key);
        // The old copy in the file would outlive a later removal from the store.
        QFile::remove(KeyFile);
        done(true, "Map key saved in the desktop's secret store.");
    });
    job->start();
}

void MapKeyStore::SaveToFile(const std::string& key, const QString& why,
                             const std::function<void(bool, QString)>& done) {
    QString error;
    if (!WriteMapApiKeyFile(KeyFile, key, &error)) {
        done(false, "Map key not saved: " + error);
        return;
    }
    const QString prefix = why.isEmpty() ? QString() : "No secret store (" + why + "): ";
    done(true, prefix + "map key saved in " + KeyFile + ", readable by you only.");
}

void MapKeyStore::Remove(std::function<void(bool, QString)> done) {
    SetSecretStoreMapKey(std::nullopt);
    const bool fileGone = !QFileInfo::exists(KeyFile) || QFile::remove(KeyFile);
    const QString result = fileGone ? "Map key removed." : "Map key not removed from " + KeyFile;
    if (!UseSecretStore) {
        done(fileGone, result);
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(kEntry);
    connect(job, &QKeychain::Job::finished, this,
            [fileGone, result, done](QKeychain::Job*) { done(fileGone, result); });
    job->start();
}

bool MapKeyStore::HasKey() const {
    return ReadMapApiKey(KeyFile).has_value();
}

} // namespace veltrano
