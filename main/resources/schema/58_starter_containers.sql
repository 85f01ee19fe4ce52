-- The rights of the container runs, and one container in process to try the explorer with.

INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento) VALUES
  ('07_040', 5, 'Trasladar contenedor', '', 'Solicitar', -1),
  ('07_300', 5, 'Constear contenedor', '', 'Denegar', -1),
  ('07_350', 5, 'Revertir Costeo en Contenedor', '{root} {Admin}', 'ForzarAut', -1),
  ('TMP_REV', 5, 'Regenerar entradas de un contenedor revirtiendo', '', 'Solicitar', -1);

INSERT INTO contenedores (Salida, Fecha, Tipo, Tamano, Puerto, PtoDestino, TasaCambio, Estado) VALUES
  ('CONT-0001', MAKEDATE(@AnoFiscal, 15), 'COMPLETO', '40', 'CARTAGENA', 1, 4000, 'PROCESO');
