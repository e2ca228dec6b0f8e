// The web map's tile scheme on a real web engine: a page's image asks "veltrano-tile://" and the
// tile comes from the program's store, here from a tile server on 127.0.0.1.
#include "gui/map/tile_scheme.h"

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include "display_test_support.h"
#include "gui/map/tile_store.h"
#include "tile_test_server.h"

namespace veltrano {
namespace {

using test::WaitFor;

TEST(TileSchemeTest, PagesGetTilesThroughTheStore) {
    if (!test::kWebEngineRuns) GTEST_SKIP() << "no web engine in a sanitized build";
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    test::TileTestServer server;
    TileStore store(cache.path());
    store.Configure(server.Template(), "", 64);
    QWebEngineProfile profile;
    InstallTileScheme(profile, store);
    QWebEnginePage page(&profile);

    QString tileUrl = TileSchemeUrlTemplate();
    tileUrl.replace("{z}", "3").replace("{x}", "4").replace("{y}", "2");
    EXPECT_EQ(tileUrl, "veltrano-tile://tiles/3/4/2");
    // The second image's column is past the last of zoom 3: refused before the store.
    const QString html = "<html><body><img id='good' src='" + tileUrl +
                         "'><img id='bad' src='veltrano-tile://tiles/3/8/0'></body></html>";
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page.setHtml(html, QUrl("qrc:/map/"));
    ASSERT_TRUE(WaitFor([&] { return loaded; }));

    const auto width = [&](const char* id) {
        return test::RunScript(page, QString("document.getElementById('%1').naturalWidth").arg(id))
            .value_or(QVariant(-1))
            .toInt();
    };
    ASSERT_TRUE(WaitFor([&] { return width("good") == 256; }));
    EXPECT_EQ(width("bad"), 0);
    ASSERT_EQ(server.Requests.size(), 1u);
    EXPECT_TRUE(server.Requests[0].startsWith("GET /3/4/2.png HTTP/1.1"));
    EXPECT_EQ(server.Header(0, "User-Agent"), TileStore::UserAgent());
}

} // namespace
} // namespace veltrano
