// MapKeyStore: keeps the map service key in the desktop's secret store where one runs, else in
// the owner-only key file; the key is never written to veltrano.ini nor shown back.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace veltrano {

// Writes `key` as the only line of `keyFile`, readable and writable by its owner only (0600),
// replacing the file whole; the folder is made owner-only when it is created. False, with the
// reason in `error`, when that fails.
bool WriteMapApiKeyFile(const QString& keyFile, const std::string& key, QString* error);

class MapKeyStore : public QObject {
    Q_OBJECT

public:
    // `keyFile` is where the key goes when no secret store answers.
    explicit MapKeyStore(QString keyFile, QObject* parent = nullptr);

    // Asks the secret store for a stored key; KeyLoaded follows once it has answered (at once
    // when `UseSecretStore` is off). Until then, and where none runs, ReadMapApiKey finds the
    // environment's key or the key file's.
    void Load();

    // Stores `key` (in the secret store, or in the key file when no secret store takes it) and
    // answers `done` with a sentence for the user saying where it went or why it failed.
    void Save(const std::string& key, std::function<void(bool ok, QString message)> done);
    // Forgets the key in both places.
    void Remove(std::function<void(bool ok, QString message)> done);

    // True when a key is known from any source (without saying which key).
    bool HasKey() const;

    // Tests and headless runs switch the secret store off: the key file alone is used.
    bool UseSecretStore = true;

signals:
    void KeyLoaded();

private:
    void SaveToFile(const std::string& key, const QString& why,
                    const std::function<void(bool, QString)>& done);

    QString KeyFile;
};

} // namespace veltrano
