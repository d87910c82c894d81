#pragma once

#include <QString>

namespace barlist {

// Where a long recalculation shows how far it is; the main window implements it.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual void showProgress(int minimum, int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void hideProgress() = 0;
    // Lets pending window events run.
    virtual void processEvents() { }
};

class NullProgress : public ProgressSink
{
public:
    QString statusText() const override { return m_text; }
    void setStatusText(const QString &text) override { m_text = text; }
    void showProgress(int, int) override { }
    void setProgress(int) override { }
    void hideProgress() override { }

private:
    QString m_text;
};

} // namespace barlist
