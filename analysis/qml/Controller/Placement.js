.pragma library

// Where pop-ups of the image page go: the view reports canvas (view) coordinates; the page
// places in the view item's coordinates and keeps the pop-up inside the visible item.

// The canvas coordinate of the item's left (or top) edge on one axis: the picture is centred
// when it is smaller than the item, else the item shows the canvas from the scroll offset on.
function origin(itemSize, showSize, scroll) {
    if (itemSize > showSize)
        return -Math.floor((itemSize - showSize) / 2)
    return Math.max(0, Math.min(Math.floor(scroll), Math.max(0, showSize - itemSize)))
}

// A canvas point as an item point.
function toItem(viewX, viewY, item) {
    return { x: viewX - origin(item.width, item.showWidth, item.scrollX),
             y: viewY - origin(item.height, item.showHeight, item.scrollY) }
}

// Top-left of a box of size w × h wanted at (x, y) in item coordinates, moved so that it lies
// inside the item (top-left wins when the box is larger than the item).
function keepInside(x, y, w, h, itemWidth, itemHeight) {
    return { x: Math.max(0, Math.min(x, itemWidth - w)), y: Math.max(0, Math.min(y, itemHeight - h)) }
}

