#pragma once
// Waiting without freezing the window: the card exchanges wait in a local event loop that
// lets painting, timers and sockets run but holds user input back until the exchange is over.

// Lets events other than user input run for ms milliseconds (sleeps when the process has no
// application object).
void PauseWithEvents(int ms);
// Lets the events that are already queued, other than user input, run once.
void RunQueuedEvents();
