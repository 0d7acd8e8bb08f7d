#pragma once

#include <QString>

#include <functional>

// Long work in steps: each step does a slice and says how far the work has
// got; between slices the events are served and a progress dialog, which
// can be cancelled, shows how much is done. The dialog is a service, so
// tests replace it with a recorder.
namespace Progress {

class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void Start(const QString &title, int total) = 0;
    // False once the user has cancelled.
    virtual bool Advance(int done) = 0;
    virtual void Finish() = 0;
};

// Tests put a recorder here; nullptr restores the progress dialog.
void SetReporter(Reporter *reporter);

// Runs `step(done)`, which returns the new amount done, until `total` is
// reached; slices of about 40 ms go between two looks at the events. False
// when the user cancelled; an exception from a step goes on to the caller.
bool Run(const QString &title, int total, const std::function<int(int done)> &step);

} // namespace Progress
