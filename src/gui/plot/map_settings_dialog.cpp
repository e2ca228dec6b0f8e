// MapSettingsDialog: the map's tile source, attribution, cache size, static-map host and key.
#include "gui/plot/map_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/plot/map_presets.h"
#include "core/plot/map_tile_source.h"
#include "core/plot/map_tile_url.h"
#include "gui/map/map_key_store.h"

namespace veltrano {

namespace {

// Uses the view's size, so the text needs no terminating null.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// True only for a folder or an .mbtiles source as ClassifyMapTileSource sees it; templates and
// anything else are not local.
bool IsLocalSource(const std::string& source) {
    const MapTileSourceKind kind = ClassifyMapTileSource(source);
    return kind == MapTileSourceKind::Folder || kind == MapTileSourceKind::MbTiles;
}

} // namespace

MapSettingsDialog::MapSettingsDialog(const Settings& current, MapKeyStore& keys, QWidget* parent)
    : QDialog(parent), Keys(keys) {
    setObjectName("MapSettingsDialog");
    setWindowTitle("Map Settings");

    SourceBox = new QComboBox(this);
    SourceBox->setObjectName("SourceBox");
    // Presets come first, each with its URL template as item data; the two items added next must
    // stay last, since CustomChosen and OfflineChosen find them at count()-2 and count()-1.
    for (const MapTilePreset& preset : MapTilePresets())
        SourceBox->addItem(Text(preset.Name), Text(preset.UrlTemplate));
    SourceBox->addItem("Tile server of your own (template)");
    SourceBox->addItem("Offline tiles (folder or .mbtiles file)");

    UrlEdit = new QLineEdit(this);
    UrlEdit->setObjectName("UrlEdit");
    UrlEdit->setPlaceholderText("https://tiles.example.org/{z}/{x}/{y}.png");
    UrlEdit->setToolTip("{z}, {x} and {y} stand for the tile; {key} for the map service key.");

    OfflineEdit = new QLineEdit(this);
    OfflineEdit->setObjectName("OfflineEdit");
    OfflineEdit->setPlaceholderText("/path/to/site.mbtiles or a folder of {z}/{x}/{y}.png");
    BrowseButton = new QPushButton("Browse...", this);
    BrowseButton->setObjectName("BrowseButton");
    auto* offlineRow = new QHBoxLayout;
    offlineRow->addWidget(OfflineEdit, 1);
    offlineRow->addWidget(BrowseButton);

    AttributionEdit = new QLineEdit(Text(current.MapTileAttribution), this);
    AttributionEdit->setObjectName("AttributionEdit");
    AttributionEdit->setToolTip("Shown in the map's corner, as the tile provider asks.");

    CacheBox = new QSpinBox(this);
    CacheBox->setObjectName("CacheBox");
    CacheBox->setRange(16, 4096);
    CacheBox->setSuffix(" MB");
    CacheBox->setValue(current.MapCacheMegabytes);

    HostEdit = new QLineEdit(Text(current.StaticMapHost), this);
    HostEdit->setObjectName("HostEdit");
    HostEdit->setPlaceholderText("optional: host of a keyed static-map service");

    // Starts empty whatever is stored; only ShowKeyState's placeholder tells whether a key exists.
    KeyEdit = new QLineEdit(this);
    KeyEdit->setObjectName("KeyEdit");
    KeyEdit->setEchoMode(QLineEdit::Password);
    // Password echo hides the typed key, and with the input method off the key is typed directly
    // rather than composed through one.
    KeyEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    RemoveKeyButton = new QPushButton("Remove key", this);
    RemoveKeyButton->setObjectName("RemoveKeyButton");
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(KeyEdit, 1);
    keyRow->addWidget(RemoveKeyButton);
    KeyState = new QLabel(this);
    KeyState->setObjectName("KeyState");
    KeyState->setWordWrap(true);

    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName("ProblemLabel");
    ProblemLabel->setStyleSheet("color: #b00000");
    ProblemLabel->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow("Tiles:", SourceBox);
    form->addRow("Template:", UrlEdit);
    form->addRow("Offline source:", offlineRow);
    form->addRow("Attribution:", AttributionEdit);
    form->addRow("Tile cache:", CacheBox);
    form->addRow("Static map host:", HostEdit);
    form->addRow("Map service key:", keyRow);
    form->addRow("", KeyState);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ProblemLabel);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    const QString source = Text(current.MapTileUrl);
    // A stored URL matching a preset selects that preset, a folder or .mbtiles path selects the
    // offline item, and anything else goes to the user's own template.
    if (const MapTilePreset* preset = FindMapTilePreset(current.MapTileUrl)) {
        // The index is the preset's offset within MapTilePresets(), which is also its place in the
        // combo box.
        SourceBox->setCurrentIndex(static_cast<int>(preset - MapTilePresets().data()));
    } else if (IsLocalSource(current.MapTileUrl)) {
        SourceBox->setCurrentIndex(SourceBox->count() - 1);
        OfflineEdit->setText(source);
    } else {
        SourceBox->setCurrentIndex(SourceBox->count() - 2);
        UrlEdit->setText(source);
    }
    // Called directly because the signal is connected only afterwards; for a preset it also
    // replaces the attribution read from the settings with the preset's own.
    SourceChanged();
    ShowKeyState();

    connect(SourceBox, &QComboBox::currentIndexChanged, this, [this] { SourceChanged(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseOffline(); });
    connect(RemoveKeyButton, &QPushButton::clicked, this, [this] {
        // The removal reports back through a callback; the QPointer makes it do nothing if the
        // dialog has been destroyed by then.
        Keys.Remove([self = QPointer<MapSettingsDialog>(this)](bool, const QString& message) {
            if (!self) return;
            // ShowKeyState runs first, so the store's message then replaces its explanation in
            // KeyState.
            self->ShowKeyState();
            self->KeyState->setText(message);
        });
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &MapSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MapSettingsDialog::reject);
}

bool MapSettingsDialog::OfflineChosen() const {
    return SourceBox->currentIndex() == SourceBox->count() - 1;
}

bool MapSettingsDialog::CustomChosen() const {
    return SourceBox->currentIndex() == SourceBox->count() - 2;
}

// A named server shows its template and the attribution its policy asks for.
void MapSettingsDialog::SourceChanged() {
    const bool offline = OfflineChosen();
    const bool custom = CustomChosen();
    UrlEdit->setEnabled(custom);
    // Outside the custom choice it is disabled and read-only, yet still shows the selected
    // preset's template, which is what StoreMapFields saves.
    UrlEdit->setReadOnly(!custom);
    OfflineEdit->setEnabled(offline);
    BrowseButton->setEnabled(offline);
    // Attribution is editable only for the user's own template or offline tiles; a preset supplies
    // its own.
    AttributionEdit->setReadOnly(!custom && !offline);
    const int index = SourceBox->currentIndex();
    // Only preset items rewrite the fields; switching to custom keeps the last template and
    // attribution shown as a starting point.
    if (index < static_cast<int>(MapTilePresets().size())) {
        const MapTilePreset& preset = MapTilePresets()[static_cast<size_t>(index)];
        UrlEdit->setText(Text(preset.UrlTemplate));
        AttributionEdit->setText(Text(preset.Attribution));
    }
    ProblemLabel->clear();
}

void MapSettingsDialog::BrowseOffline() {
    const QString file =
        QFileDialog::getOpenFileName(this, "Offline map tiles", OfflineEdit->text(),
                                     "MBTiles files (*.mbtiles);;Any tile (*.png *.jpg)");
    // An empty name means the file dialog was cancelled; the edit keeps its text.
    if (file.isEmpty()) return;
    // A tile picked inside a {z}/{x}/{y} folder stands for the folder three levels up.
    const QFileInfo info(file);
    if (info.suffix().compare("mbtiles", Qt::CaseInsensitive) == 0)
        OfflineEdit->setText(info.absoluteFilePath());
    else
        OfflineEdit->setText(QFileInfo(info.dir().absolutePath() + "/../..").canonicalFilePath());
}

void MapSettingsDialog::ShowKeyState() {
    const bool stored = Keys.HasSecret();
    KeyEdit->setPlaceholderText(stored ? "a key is stored: type a new one to replace it"
                                       : "none: needed only where a template has {key}");
    RemoveKeyButton->setEnabled(stored);
    KeyState->setText(stored ? "The key is kept in the desktop's secret store or an owner-only "
                               "file, never in veltrano.ini."
                             : QString());
}

QString MapSettingsDialog::Problem() const {
    if (OfflineChosen()) {
        const QString path = OfflineEdit->text().trimmed();
        const QFileInfo info(path);
        // Checked in order: the path must look like a local source, then exist, then its kind on
        // disk must match its classified kind.
        if (path.isEmpty() || !IsLocalSource(path.toStdString()))
            return "Choose the offline tiles: an .mbtiles file or a folder of {z}/{x}/{y}.png, "
                   "by its full path.";
        if (!info.exists()) return "Offline tiles not found: " + path;
        // Refuses a file classified as a folder and a directory classified as .mbtiles: a
        // directory named site.mbtiles is not a file and not a Folder, so false equals false.
        if (info.isFile() ==
            (ClassifyMapTileSource(path.toStdString()) == MapTileSourceKind::Folder))
            return "Offline tiles must be an .mbtiles file or a folder: " + path;
        return {};
    }
    // Presets are not checked; the custom template is checked trimmed, as StoreMapFields will save
    // it.
    if (CustomChosen() && !IsMapTileUrlTemplate(UrlEdit->text().trimmed().toStdString()))
        return "The template must start with http:// or https:// and contain {z}, {x} and {y}, "
               "without blanks or quotes.";
    return {};
}

void MapSettingsDialog::accept() {
    const QString problem = Problem();
    // Also clears an earlier message once the fields are usable; otherwise the dialog stays open
    // showing what is wrong.
    ProblemLabel->setText(problem);
    if (problem.isEmpty()) QDialog::accept();
}

void MapSettingsDialog::StoreMapFields(Settings& settings) const {
    // Only the chosen source's field is saved; the other keeps its text but is ignored.
    if (OfflineChosen())
        settings.MapTileUrl = OfflineEdit->text().trimmed().toStdString();
    else
        settings.MapTileUrl = UrlEdit->text().trimmed().toStdString();
    settings.MapTileAttribution = AttributionEdit->text().trimmed().toStdString();
    settings.MapCacheMegabytes = CacheBox->value();
    // The key is not among these fields; EnteredKey hands it out separately.
    settings.StaticMapHost = HostEdit->text().trimmed().toStdString();
}

} // namespace veltrano
