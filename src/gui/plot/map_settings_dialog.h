// MapSettingsDialog: where the map tiles come from (a named server, a template of the user's
// own, or offline tiles), their attribution, the tile cache's size, the keyed static-map host
// and the map service key.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/app/settings.h"

namespace veltrano {

class MapKeyStore;

class MapSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // Shows `current`'s map fields; the key is never shown, only whether one is stored.
    MapSettingsDialog(const Settings& current, MapKeyStore& keys, QWidget* parent = nullptr);

    // `settings` with the map fields as the dialog holds them.
    void StoreMapFields(Settings& settings) const;
    // The text of the key field: "" keeps the stored key as it is.
    std::string EnteredKey() const { return KeyEdit->text().trimmed().toStdString(); }

    // What is wrong with the fields, "" when they can be used; OK refuses while it is not "".
    QString Problem() const;

    void accept() override;

    QComboBox* SourceBox = nullptr;
    QLineEdit* UrlEdit = nullptr;
    QLineEdit* OfflineEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLineEdit* AttributionEdit = nullptr;
    QSpinBox* CacheBox = nullptr;
    QLineEdit* HostEdit = nullptr;
    QLineEdit* KeyEdit = nullptr;
    QPushButton* RemoveKeyButton = nullptr;
    QLabel* KeyState = nullptr;
    QLabel* ProblemLabel = nullptr;

private:
    void SourceChanged();
    void BrowseOffline();
    void ShowKeyState();
    bool OfflineChosen() const;
    bool CustomChosen() const;

    MapKeyStore& Keys;
};

} // namespace veltrano
