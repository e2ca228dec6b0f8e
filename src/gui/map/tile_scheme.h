// The "veltrano-tile" address scheme: the web map's tiles served from the program's TileStore,
// so that both maps share one cache, one tile source and one set of server manners.
#pragma once

#include <QPointer>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace veltrano {

class TileStore;

inline constexpr const char* kTileScheme = "veltrano-tile";

// Declares the scheme to the web engine; must run before the QApplication is made.
void RegisterTileScheme();

// The tile template for the web map's tile layer: "veltrano-tile://tiles/{z}/{x}/{y}".
QString TileSchemeUrlTemplate();

// Serves `store`'s tiles to pages of `profile`. The handler belongs to the profile; it gives
// up its requests when the store is gone.
void InstallTileScheme(QWebEngineProfile& profile, TileStore& store);

class TileSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    TileSchemeHandler(TileStore& store, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QPointer<TileStore> Store;
};

} // namespace veltrano
