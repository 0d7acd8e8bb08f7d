#pragma once

#include "Progress.h"

#include <QStringList>

// Stands in for the progress dialog while alive: records each start and the
// amounts shown, and cancels once `cancelAt` is reached when it is set.
class ProgressRecorder : public Progress::Reporter
{
public:
    ProgressRecorder() { Progress::SetReporter(this); }
    ~ProgressRecorder() override { Progress::SetReporter(nullptr); }

    void Start(const QString &title, int total) override
    {
        titles << title;
        totals << total;
        running = true;
    }
    bool Advance(int done) override
    {
        advances << done;
        return cancelAt < 0 || done < cancelAt;
    }
    void Finish() override { running = false; }

    QStringList titles;
    QList<int> totals;
    QList<int> advances;
    int cancelAt = -1;
    bool running = false;
};
