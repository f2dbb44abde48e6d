#pragma once

#include <cstddef>

class DepthEditor;

// One undoable change to the depth editor's selection, edges or depth. The editor's
// history owns its commands; undo and redo call them in history order only, so each
// command finds the editor as it left it.
class DepthEditorCommand
{
public:
    virtual ~DepthEditorCommand();
    virtual void ApplyCommand(DepthEditor* editor) = 0;
    virtual void UndoCommand(DepthEditor* editor) = 0;
    // A command that changed nothing: apply and undo do nothing.
    virtual bool IsEmpty() const = 0;
    // Memory the command keeps, so the history can stay within its budget.
    virtual std::size_t ByteSize() const = 0;
};
