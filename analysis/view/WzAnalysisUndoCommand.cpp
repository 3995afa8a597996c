/*
 * Restores view states the view recorded. Undo applies the state before the edit and clears
 * m_done, so the next redo applies the state after it.
 */
#include "WzAnalysisUndoCommand.h"

WzAnalysisUndoCommand::WzAnalysisUndoCommand(WzImageView *view, const WzImageView::State &before,
                                             const WzImageView::State &after, const QString &text)
    : QUndoCommand(text), m_view(view), m_before(before), m_after(after)
{
}

void WzAnalysisUndoCommand::undo()
{
    m_view->restoreState(m_before);
    m_done = false;
}

void WzAnalysisUndoCommand::redo()
{
    if (m_done)
        return;
    m_view->restoreState(m_after);
    m_done = true;
}
