// urllist's entry point: the application object, the main window and the
// message loop, in that order. The command line is ignored.
#include "app/Unit1.h"
#include "forms/Forms.h"

namespace {

void Main() {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm<TForm1>(Form1);
  Application->Run();
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return forms::RunProgram(Main); }
