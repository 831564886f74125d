#pragma once

class QWidget;

// Shows the PDF parts' messages in the program's message box (tests answer and record them
// there), parented to `parent`.
void InstallPdfMessageBoxes(QWidget* parent);
