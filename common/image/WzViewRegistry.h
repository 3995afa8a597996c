#pragma once
// Process-wide "current view" of one kind. A view registers itself when QML creates it; the
// services reach it through current(). Guarded: a destroyed view never stays registered, and
// destroying an older view never clears a newer one's registration.
#include <QPointer>

template <typename View> class WzViewRegistry {
public:
    static View *current() { return slot().data(); }
    static void enroll(View *view) { slot() = view; }
    static void withdraw(View *view)
    {
        if (slot().data() == view)
            slot().clear();
    }

private:
    static QPointer<View> &slot()
    {
        static QPointer<View> p;
        return p;
    }
};
