#pragma once
// One user edit of the analysis objects or annotations, as the states before and after it.
// Undo and redo rebuild the view's objects from the stored image rectangles.
//
// Ownership: owned by the view's QUndoStack; the view outlives its stack's commands.
#include "WzImageView.h"

#include <QUndoCommand>

class WzAnalysisUndoCommand : public QUndoCommand {
public:
    WzAnalysisUndoCommand(WzImageView *view, const WzImageView::State &before, const WzImageView::State &after,
                          const QString &text);
    void undo() override;
    void redo() override;

private:
    WzImageView *m_view;
    WzImageView::State m_before;
    WzImageView::State m_after;
    bool m_done = true; // pushed after the edit happened: the first redo has nothing to do
};
