Geometry_File: hullnav.m
Vertex 0 { 5 8 4 9 }
Vertex 1 { 2 4 }
Vertex 2 { 1 3 5 }
Vertex 3 { 2 6 }
Vertex 4 { 5 1 7 }
Vertex 5 { 4 6 2 8 }
Vertex 6 { 5 3 9 }
Vertex 7 { 8 4 10 }
Vertex 8 { 7 9 5 11 }
Vertex 9 { 8 6 12 }
Vertex 10 { 11 7 }
Vertex 11 { 10 12 8 }
Vertex 12 { 11 9 }
