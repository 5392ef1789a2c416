/*
 * Lays out the settings form and ties it to the model in both directions. User input goes straight
 * to the model through the picker and the buttons, and no widget is updated at that point. The
 * model's signals then lead to refresh, which reads every shown value again, so the form displays
 * what the model holds and not what was clicked. When the form is a window of its own, refresh
 * ends by growing it to fit its text.
 */
#include "ui/window/SettingsView.h"

#include "model/Localization.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/window/AccessView.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The list is built on the first call and shared afterwards. Labels are kept untranslated and are
// translated when the picker is filled. The longest choice takes its days from the model's
// constant, so the two can't drift apart.
const QList<SettingsView::IdleOption>& SettingsView::idleOptions() {
    static const QList<IdleOption> options = {{QStringLiteral("1 month"), 30},
                                              {QStringLiteral("3 months"), 90},
                                              {QStringLiteral("6 months"), 180},
                                              {QStringLiteral("1 year"), 365},
                                              {QStringLiteral("2 years"), AppModel::longestIdleDays}};
    return options;
}

namespace {

QGroupBox* section(const QString& header, QWidget* parent) {
    auto* box = new QGroupBox(header, parent);
    box->setFlat(false);
    return box;
}

QLabel* caption(QWidget* parent) {
    auto* label = SheetParts::label(QString(), ViewTheme::font(10), ViewTheme::secondaryLabel(), parent);
    label->setWordWrap(true);
    return label;
}

// A push button of the form with room above and below its text: the desktop
// style draws its buttons as tight as the text itself.
QPushButton* formButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // An auto-default button inside a dialog would be pressed by Enter, even with the focus
    // elsewhere.
    button->setAutoDefault(false);
    // The padding counts twice, above and below: a font 17 pixels high gives a least height of 17
    // + 2 * 6 = 29.
    button->setMinimumHeight(button->fontMetrics().height() + 2 * SettingsView::buttonPadding);
    return button;
}

// "Granted" after a green check mark.
class GrantedLabel : public QWidget {
public:
    explicit GrantedLabel(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* mark = new QWidget(this);
        mark->setFixedSize(16, 16);
        mark->installEventFilter(this);
        row->addWidget(mark);
        row->addWidget(SheetParts::label(translated(QStringLiteral("As your permissions allow")),
                                         ViewTheme::font(13), ViewTheme::primaryLabel(), this));
        // The filter is already installed by now. Until this assignment the member is null, so
        // eventFilter matches nothing and lets events through.
        this->mark = mark;
    }

protected:
    // Paints the mark on behalf of the plain child widget, which saves a class just for the
    // symbol. Returning true ends the handling of that paint event; other events pass on
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mark && event->type() == QEvent::Paint) {
            QPainter p(mark);
            Symbols::paint(p, QRectF(mark->rect()), QStringLiteral("checkmark.circle.fill"),
                           ViewTheme::color(Theme::safe()), 13);
            return true;
        }
        return false;
    }

private:
    QWidget* mark = nullptr;
};

} // namespace

SettingsView::SettingsView(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
    // The fixed width also gives fitHeight a steady width for working out how the notes wrap.
    setFixedWidth(formWidth);
    setLayoutDirection(AppLocalization::direction());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(12);

    // Idle age.
    auto* idle = section(QString(), this);
    auto* idleForm = new QFormLayout(idle);
    picker = new QComboBox(idle);
    // Each entry carries its days as item data. Both the handler below and refresh go by that
    // number, so neither depends on the translated text or the position.
    for (const auto& option : idleOptions())
        picker->addItem(translated(option.label), option.days);
    idleForm->addRow(translated(QStringLiteral("Consider untouched after")), picker);
    auto* idleNote = caption(idle);
    idleNote->setText(translated(QStringLiteral(
        "Used to flag old simulators, sessions, projects and caches, and by “Select untouched”.")));
    idleForm->addRow(idleNote);
    column->addWidget(idle);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // refresh can set the picker without writing the value back to the model.
    connect(picker, &QComboBox::activated, this,
            [this](int index) { this->model->setIdleDays(picker->itemData(index).toLongLong()); });

    // Cleanup rules.
    auto* rules = section(translated(QStringLiteral("Cleanup rules")), this);
    auto* rulesForm = new QFormLayout(rules);
    version = SheetParts::label(QString(), ViewTheme::font(13), ViewTheme::primaryLabel(), rules);
    rulesForm->addRow(translated(QStringLiteral("Catalogue version")), version);
    auto* checkRow = new QWidget(rules);
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    check = formButton(translated(QStringLiteral("Check for New Rules")), checkRow);
    spinner = new Spinner(14, checkRow);
    checkLayout->addWidget(check);
    checkLayout->addWidget(spinner);
    checkLayout->addStretch(1);
    rulesForm->addRow(checkRow);
    status = caption(rules);
    rulesForm->addRow(status);
    column->addWidget(rules);
    connect(check, &QPushButton::clicked, this, [this] { this->model->checkRules(true); });

    // Disk access: on Linux the user's own permissions, nothing to grant.
    auto* access = section(QString(), this);
    auto* accessForm = new QFormLayout(access);
    auto* accessValue = new QWidget(access);
    auto* accessRow = new QHBoxLayout(accessValue);
    accessRow->setContentsMargins(0, 0, 0, 0);
    // The label and the button share one row, and refresh shows exactly one of them, depending on
    // disk access.
    granted = new GrantedLabel(accessValue);
    openSettings = formButton(translated(QStringLiteral("Open System Settings")), accessValue);
    accessRow->addWidget(granted);
    accessRow->addWidget(openSettings);
    accessRow->addStretch(1);
    accessForm->addRow(translated(QStringLiteral("Disk access")), accessValue);
    column->addWidget(access);
    connect(openSettings, &QPushButton::clicked, this, &AccessView::openAccessSettings);

    // The loop works because these signals have the same signature and so one pointer type. A
    // signal of another signature needs its own connect.
    for (auto signal :
         {&AppModel::idleDaysChanged, &AppModel::rulesVersionChanged, &AppModel::checkingRulesChanged,
          &AppModel::rulesStatusChanged, &AppModel::hasFullDiskAccessChanged})
        connect(model, signal, this, &SettingsView::refresh);
    WindowKeys::closeOnEscape(this);
    refresh();
}

QString SettingsView::versionText() const {
    return version->text();
}

QString SettingsView::statusText() const {
    // Asks for the hidden flag and not for visibility, as a child of a window not yet shown is
    // invisible even when it is meant to appear. The two getters below do the same.
    return status->isHidden() ? QString() : status->text();
}

bool SettingsView::showsSpinner() const {
    return !spinner->isHidden();
}

bool SettingsView::showsGranted() const {
    return !granted->isHidden();
}

// Safe to repeat, since it only copies the model's state into the widgets. A stored 45 days, for
// example, is found in no entry, so findData gives -1 and the picker goes blank.
void SettingsView::refresh() {
    // A stored value that is none of the options selects nothing.
    picker->setCurrentIndex(picker->findData(model->idleDays()));
    version->setText(QString::number(model->rulesVersion()));
    check->setEnabled(!model->checkingRules());
    spinner->setHidden(!model->checkingRules());
    status->setText(model->rulesStatus().value_or(QString()));
    // Hiding depends on whether there is a status at all, so a status holding an empty text would
    // still take up its row.
    status->setHidden(!model->rulesStatus());
    granted->setHidden(!model->hasFullDiskAccess());
    openSettings->setHidden(model->hasFullDiskAccess());
    // As a window of its own, the form grows with a status line rather than squeezing it in.
    if (isWindow()) fitHeight();
}

void SettingsView::fitHeight() {
    // New texts and hidden rows only mark the layout as outdated. Activating it first makes the
    // height below count the current state.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    // Grows only: if a status line raises the need from 300 to 325, the window becomes 325 high
    // and stays so after the line goes.
    if (needed > height()) resize(width(), needed);
}
