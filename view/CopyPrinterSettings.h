#pragma once
// The settings a user chooses for printing, copied from one printer to
// another: where the pages go (a printer or a file), the paper and its
// layout, copies, colour, duplex, page order. Nothing of a job goes with
// them (its page range, its state), so a printer that a job has used, or
// left unusable by failing to start, hands on only the user's choices.

class QPrinter;

void CopyPrinterSettings(const QPrinter& from, QPrinter& to);
