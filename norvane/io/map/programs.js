// The renderer's disc and link programs without instancing: the same shaders and the same
// picture, but every vertex written out, as software WebGL draws an instanced primitive about
// as slowly as a draw call of its own (seconds for a map of 100,000 authors).
(function (map) {
  "use strict";

  // A program whose constant attributes (the vertex's corner) become per-vertex ones.
  function flatDefinition(definition) {
    const { CONSTANT_ATTRIBUTES, CONSTANT_DATA, ...rest } = definition;
    return {
      corners: CONSTANT_DATA,
      flat: { ...rest, ATTRIBUTES: rest.ATTRIBUTES.concat(CONSTANT_ATTRIBUTES) },
    };
  }

  // Writes the item's attributes once per corner, each followed by the corner's constants.
  function writeCorners(program, start, item) {
    const array = program.array;
    for (const corner of program.corners) {
      for (let k = 0; k < item.length; ++k) array[start++] = item[k];
      for (let k = 0; k < corner.length; ++k) array[start++] = corner[k];
    }
  }

  map.flatPrograms = function () {
    const rendering = Sigma.rendering;
    const floatColor = Sigma.utils.floatColor;
    const nodeItem = [0, 0, 0, 0, 0],
      edgeItem = [0, 0, 0, 0, 0, 0, 0, 0];

    class FlatNodeCircleProgram extends rendering.NodeCircleProgram {
      getDefinition() {
        const { corners, flat } = flatDefinition(super.getDefinition());
        this.corners = corners;
        return flat;
      }
      processVisibleItem(nodeIndex, startIndex, data) {
        nodeItem[0] = data.x;
        nodeItem[1] = data.y;
        nodeItem[2] = data.size;
        nodeItem[3] = floatColor(data.color);
        nodeItem[4] = nodeIndex;
        writeCorners(this, startIndex, nodeItem);
      }
    }

    class FlatEdgeRectangleProgram extends rendering.EdgeRectangleProgram {
      getDefinition() {
        const { corners, flat } = flatDefinition(super.getDefinition());
        this.corners = corners;
        return flat;
      }
      processVisibleItem(edgeIndex, startIndex, sourceData, targetData, data) {
        const thickness = data.size || 1;
        const dx = targetData.x - sourceData.x,
          dy = targetData.y - sourceData.y;
        let length = dx * dx + dy * dy,
          n1 = 0,
          n2 = 0;
        if (length) {
          length = 1 / Math.sqrt(length);
          n1 = -dy * length * thickness;
          n2 = dx * length * thickness;
        }
        edgeItem[0] = sourceData.x;
        edgeItem[1] = sourceData.y;
        edgeItem[2] = targetData.x;
        edgeItem[3] = targetData.y;
        edgeItem[4] = n1;
        edgeItem[5] = n2;
        edgeItem[6] = floatColor(data.color);
        edgeItem[7] = edgeIndex;
        writeCorners(this, startIndex, edgeItem);
      }
    }

    // The renderer's defaults, "circle" and "line", drawn by these.
    return {
      nodeProgramClasses: { circle: FlatNodeCircleProgram },
      edgeProgramClasses: { line: FlatEdgeRectangleProgram },
    };
  };
})(window.mapPage);
