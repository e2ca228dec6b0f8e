// MapKeyStore: keeps the map service key in the desktop's secret store where one runs, else in
// the owner-only key file; the key is never written to veltrano.ini nor shown back.
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "gui/app/secret_store.h"

namespace veltrano {

// Writes `key` as the only line of `keyFile`, readable and writable by its owner only (0600),
// replacing the file whole; the folder is made owner-only when it is created. False, with the
// reason in `error`, when that fails.
bool WriteMapApiKeyFile(const QString& keyFile, const std::string& key, QString* error);

// The environment's key (VELTRANO_MAP_API_KEY) wins, as ReadMapApiKey has it; what the secret
// store gives is handed on to ReadMapApiKey for the maps' downloads.
class MapKeyStore : public SecretStore {
    Q_OBJECT

public:
    // `keyFile` is where the key goes when no secret store answers.
    explicit MapKeyStore(QString keyFile, QObject* parent = nullptr);

protected:
    void StoredValueChanged(const std::optional<std::string>& value) override;
};

} // namespace veltrano
