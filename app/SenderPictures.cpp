/*
 * Rebuilds the list with faces that differ only in colour; the order of the colour table is the
 * order of the picture indexes.
 */
#include "app/SenderPictures.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

namespace chatapp {

void FillSenderPictures(gui::TImageList& List) {
    static constexpr gui::TColor kFaces[] = {gui::clSilver, gui::clYellow,  gui::clLime,
                                             gui::clAqua,   gui::clFuchsia, gui::clRed,
                                             gui::clBlue,   gui::clGreen};
    List.Clear();
    List.SetSize(16, 16);
    for (gui::TColor face : kFaces) {
        gui::TBitmap picture(16, 16);
        gui::TCanvas& canvas = picture.Canvas();
        // White is the mask colour given to AddMasked, so all that the face leaves uncovered
        // becomes transparent, and no face may itself be white.
        canvas.Brush.Color = gui::clWhite;
        canvas.FillRect({0, 0, 16, 16});
        canvas.Pen.Color = gui::clBlack;
        canvas.Brush.Color = face;
        canvas.Ellipse(1, 1, 15, 15);
        canvas.Brush.Color = gui::clBlack;
        canvas.Rectangle(5, 5, 7, 7);
        canvas.Rectangle(9, 5, 11, 7);
        canvas.MoveTo(5, 10);
        canvas.LineTo(8, 12);
        canvas.LineTo(11, 10);
        List.AddMasked(picture, gui::clWhite);
    }
}

} // namespace chatapp
