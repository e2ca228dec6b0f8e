// SecretStore: one secret (a map key, a password) in the desktop's secret store where one
// runs, else in an owner-only file; an environment variable, when set, wins over both. The
// secret is never written to veltrano.ini nor shown back.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace veltrano {

struct SecretPlace {
    QString Entry;          // the secret store's entry, under the program's name
    QString File;           // where the secret goes when no secret store answers
    QString Label;          // what the messages call it: "Map key", "NTRIP password"
    QByteArray EnvVariable; // empty: none
};

class SecretStore : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(bool ok, QString message)>;

    explicit SecretStore(SecretPlace place, QObject* parent = nullptr);

    // Asks the secret store for the entry; Loaded follows once it has answered (at once when
    // `UseSecretStore` is off). Until then, and where none runs, Secret finds the environment's
    // or the file's.
    void Load();

    // Stores `secret` (in the secret store, or in the file when no secret store takes it) and
    // answers `done` with a sentence for the user saying where it went or why it failed.
    void Save(const std::string& secret, Done done);
    // Forgets the secret in both places.
    void Remove(Done done);

    // The environment's, else the secret store's, else the file's; nullopt when none is set.
    // `warned` keeps the warning about a badly protected file to one per caller.
    std::optional<std::string> Secret(bool* warned = nullptr) const;
    bool HasSecret() const { return Secret().has_value(); }

    const QString& File() const { return Place.File; }

    // Tests and headless runs switch the secret store off: the file alone is used.
    bool UseSecretStore = true;

signals:
    void Loaded();

protected:
    // What the secret store holds now (nullopt: nothing); the map key hands it to the tile and
    // static map code, which have no store of their own.
    virtual void StoredValueChanged(const std::optional<std::string>& value);

private:
    void Keep(std::optional<std::string> value);
    void SaveToFile(const std::string& secret, const QString& why, const Done& done);

    SecretPlace Place;
    std::optional<std::string> FromStore;
};

} // namespace veltrano
