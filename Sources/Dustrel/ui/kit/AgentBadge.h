#pragma once

#include "model/Models.h"

#include <QWidget>
#include <optional>

// A coding agent's name in a pink capsule, with its brand badge when known.
class AgentBadge : public QWidget {
    Q_OBJECT
public:
    explicit AgentBadge(const QString& name, QWidget* parent = nullptr);
    // The brand of an agent name as the project facts give it (exact match).
    static std::optional<Brand> brand(const QString& name);
    static QSizeF sizeFor(const QString& name);
    static void paint(QPainter& painter, const QRectF& rect, const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name;
};

// The agent's badge alone (or a sparkle), with the tooltip "Made with %@".
class AgentDot : public QWidget {
    Q_OBJECT
public:
    explicit AgentDot(const QString& name, QWidget* parent = nullptr);
    static QString tooltip(const QString& name);
    static void paint(QPainter& painter, const QRectF& rect, const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name;
};
