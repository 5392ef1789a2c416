#pragma once

#include "app/AppModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class Spinner;

// The settings: how long until things count as untouched, the catalogue's
// version with a manual check, and whether the program has full disk access.
// Escape and Ctrl+W close it when it is a window.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppModel* model, QWidget* parent = nullptr);

    struct IdleOption {
        QString label;
        qint64 days;
    };
    static const QList<IdleOption>& idleOptions();
    static constexpr int formWidth = 460;
    // The least room between a button's text and its top or bottom edge, frame included.
    static constexpr int buttonPadding = 6;

    QComboBox* idlePicker() const { return picker; }
    QPushButton* checkButton() const { return check; }
    QString versionText() const;
    QString statusText() const; // empty while there is no message
    bool showsSpinner() const;
    bool showsGranted() const;

private:
    void refresh();
    void fitHeight();

    AppModel* model;
    QComboBox* picker;
    QLabel* version;
    QPushButton* check;
    Spinner* spinner;
    QLabel* status;
    QWidget* granted;
    QPushButton* openSettings;
};
