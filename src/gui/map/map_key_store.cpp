// MapKeyStore: the map service key in the desktop's secret store or the owner-only key file.
#include "gui/map/map_key_store.h"

#include "gui/plot/static_map.h"
#include "io/secret_file.h"

namespace veltrano {

bool WriteMapApiKeyFile(const QString& keyFile, const std::string& key, QString* error) {
    return WriteSecretFile(keyFile, key, error);
}

MapKeyStore::MapKeyStore(QString keyFile, QObject* parent)
    : SecretStore({"map-api-key", std::move(keyFile), "Map key", kMapApiKeyVariable}, parent) {}

void MapKeyStore::StoredValueChanged(const std::optional<std::string>& value) {
    SetSecretStoreMapKey(value);
}

} // namespace veltrano
