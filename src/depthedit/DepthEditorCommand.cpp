/*
 * Gives the abstract command base its one out-of-line definition, the virtual destructor.
 */
#include "DepthEditorCommand.h"

DepthEditorCommand::~DepthEditorCommand() = default;
