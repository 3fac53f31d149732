#pragma once

#include <QColor>
#include <QString>

// The tool's stored settings (organisation and application "kvshot", in
// QSettings' native format). Every value is checked on load; a bad one is
// replaced by its default.
struct ShotSettings
{
    bool autoStart = false;
    bool floatWindow = true;
    QString apiKey;
    QColor defaultColor = QColor(QStringLiteral("#FF0000"));
    QString defaultWidth = QStringLiteral("4px");

    static ShotSettings load();
    // Writes every value; the file is private to the user (it may hold a key).
    void save() const;

    // The pen width named by defaultWidth ("12px" -> 12).
    int width() const;

    static QString filePath();
    static bool isWidthText(const QString &text);
};
