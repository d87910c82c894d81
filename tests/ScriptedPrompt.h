#pragma once

#include "reports/ReportWindow.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers a report window's questions without a dialog and keeps what the window told.
class ScriptedPrompt : public reports::ReportPrompt
{
public:
    struct Message
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
    };

    QStringList paths; // the answers to "save where?", in turn; none left: cancelled
    QStringList asked; // the titles of those questions
    QStringList proposed; // where each of them started
    QList<Message> messages;
    QStringList questions; // asked to confirm
    QList<bool> answers; // to them, in turn; none left: no
    // What the preview and the print dialog would have shown.
    std::function<void(reports::ReportLayout &)> onPreview;
    std::function<void(reports::ReportLayout &)> onPrint;

    QString savePath(
        const QString &title, const QString &, const QString &, const QString &start) override
    {
        asked << title;
        proposed << start;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    void message(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        messages.append({icon, title, text});
    }
    bool confirm(const QString &text) override
    {
        questions << text;
        return !answers.isEmpty() && answers.takeFirst();
    }
    void preview(reports::ReportLayout &layout) override
    {
        if (onPreview)
            onPreview(layout);
    }
    void print(reports::ReportLayout &layout) override
    {
        if (onPrint)
            onPrint(layout);
    }
};
